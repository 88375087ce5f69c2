#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace opcserver
{

// The seven values of a result record, in their order on the line.
struct PipeRecord {
    int ink = 0;
    int head = 0;
    int patch = 0;
    int density = 0; // hundredths
    int difference = 0; // hundredths
    qint64 sheet = 0;
    qint64 colour = 0;
    bool operator==(const PipeRecord &) const = default;
};

// Characters of a message the listener reads; the rest of a longer message is not read.
inline constexpr int PipeMessageArea = 39;
// The one length a record may have.
inline constexpr int PipeRecordLength = 36;

// The text of a received message: its first 39 bytes with leading and trailing blanks removed.
QByteArray pipeMessageText(QByteArrayView received);

// Cuts a record into its seven fields (columns 1-2, 3, 4-5, 6-8, 9-12, 13-28, 29-36), each
// stripped of blanks and read as a whole number with an optional leading sign. Fails with a
// reason when the text is not 36 characters or a field is not a number.
std::optional<PipeRecord> ParsePipeRecord(QByteArrayView text, QString *reason = nullptr);

} // namespace opcserver
