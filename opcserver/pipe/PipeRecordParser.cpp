/*
 * Turns received pipe bytes into message text and fixed-column records. pipeMessageText keeps the
 * first 39 bytes and strips spaces. ParsePipeRecord requires exactly 36 characters and cuts the
 * seven fields by the column table. Each field is stripped of spaces and read as a signed whole
 * number, then placed in a PipeRecord.
 */
#include "PipeRecordParser.h"

#include <array>

namespace opcserver
{

namespace
{

struct Field {
    int start;
    int width;
    const char *name;
};

// start is zero-based. The widths 2+1+2+3+4+16+8 add up to exactly 36, so the fields tile the
// record with no gaps.
constexpr std::array<Field, 7> fields { {
    { 0, 2, "ink" },
    { 2, 1, "head" },
    { 3, 2, "patch" },
    { 5, 3, "density" },
    { 8, 4, "difference" },
    { 12, 16, "sheet" },
    { 28, 8, "colour" },
} };

// Only the space character counts as a blank; a field of spaces alone becomes empty and then fails
// wholeNumber.
QByteArrayView stripBlanks(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == ' ')
        ++begin;
    while (end > begin && text[end - 1] == ' ')
        --end;
    return text.sliced(begin, end - begin);
}

// A whole number: an optional sign, then at least one decimal digit, nothing else.
std::optional<qint64> wholeNumber(QByteArrayView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        i = 1;
    }
    // An empty text or a lone sign is not a number.
    if (i == text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        // Sixteen digits at most: no overflow of 64 bits.
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

} // namespace

QByteArray pipeMessageText(QByteArrayView received)
{
    // Capping at the received size keeps first() within the data for messages shorter than 39
    // bytes.
    return stripBlanks(received.first(qMin<qsizetype>(received.size(), PipeMessageArea))).toByteArray();
}

std::optional<PipeRecord> ParsePipeRecord(QByteArrayView text, QString *reason)
{
    if (text.size() != PipeRecordLength) {
        if (reason)
            *reason = QStringLiteral("record of %1 characters instead of %2")
                          .arg(text.size())
                          .arg(PipeRecordLength);
        return std::nullopt;
    }
    std::array<qint64, fields.size()> values {};
    for (size_t f = 0; f < fields.size(); ++f) {
        const auto value = wholeNumber(stripBlanks(text.sliced(fields[f].start, fields[f].width)));
        if (!value) {
            if (reason)
                *reason = QStringLiteral("field %1 is not a whole number").arg(QLatin1String(fields[f].name));
            return std::nullopt;
        }
        values[f] = *value;
    }
    PipeRecord record;
    // These fields are at most four digits wide, so they fit in int; sheet and colour keep the
    // full 64 bits.
    record.ink = static_cast<int>(values[0]);
    record.head = static_cast<int>(values[1]);
    record.patch = static_cast<int>(values[2]);
    record.density = static_cast<int>(values[3]);
    record.difference = static_cast<int>(values[4]);
    record.sheet = values[5];
    record.colour = values[6];
    return record;
}

} // namespace opcserver
