/*
 * Sorts each line the press sends into a PressLine and builds the reply to its connect question.
 * ParsePressLine checks for the connect word first, then for a value word, and only after that for
 * the fixed 15-byte layout, reading each numeric field through digits.
 */
#include "PressSerialLines.h"

#include <cctype>

namespace tintor
{

namespace
{

constexpr int ValueLineLength = 15;

// The decimal number in line[from, from + count) (0-based), or -1 when a character is no digit.
int digits(const QByteArray &line, int from, int count)
{
    // Nothing here checks bounds: ParsePressLine calls this only after the length test, so
    // positions 4 to 12 lie inside the 15 bytes.
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        const auto c = static_cast<unsigned char>(line.at(i));
        if (!std::isdigit(c))
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

PressLine ParsePressLine(const QByteArray &line)
{
    PressLine result;
    if (line.contains("CONNECT")) {
        result.kind = PressLine::Kind::Connect;
        return result;
    }
    static constexpr const char *Words[] = { "ANI", "CYL", "VIS" };
    int kind = 0;
    // The first word found wins, so a line holding both ANI and VIS counts as anilox (kind 1).
    for (int k = 0; k < 3 && kind == 0; ++k)
        if (line.contains(Words[k]))
            kind = k + 1;
    if (kind == 0)
        return result;
    result.kind = PressLine::Kind::Invalid;
    if (line.size() != ValueLineLength) {
        result.reason = QStringLiteral("%1 characters instead of %2").arg(line.size()).arg(ValueLineLength);
        return result;
    }
    const int colour = digits(line, 4, 2);
    const int digit = digits(line, 7, 1);
    const int value = digits(line, 9, 4);
    if (colour < 0 || digit < 0 || value < 0) {
        result.reason = QStringLiteral("colour, digit or value not a decimal number");
        return result;
    }
    result.kind = PressLine::Kind::Value;
    result.value = { kind, digit, value, colour };
    return result;
}

QByteArray ConnectedAnswer(const std::array<bool, 4> &heads)
{
    QByteArray answer("CONNECTED");
    for (const bool connected : heads)
        answer += connected ? " 1" : " 0";
    return answer + "\r\n";
}

} // namespace tintor
