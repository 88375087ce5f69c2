#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <vector>

namespace tintor
{

// A recorded measurement table read for a replay: opened read-only, checked, and held in memory as
// the frames the heads sent. The file is never written: a table that another program is writing
// (a running job keeps its write-ahead log beside it) is refused rather than read half-written.
class RecordedTable
{
public:
    // The frame is built from these fields of a record: MK, BogenNr, FeldNr, CH0 to CH14, Black,
    // Spot, Ref and speed.
    static constexpr int FieldCount = 22;
    using Fields = std::array<qint64, FieldCount>;

    struct Row {
        QByteArray head; // MK as text (a record of another head position is kept, not replayed)
        Fields fields {};
        qint64 msecs = -1; // when it was recorded, ms since the epoch; -1 when not known
    };

    // Reads the table of the file at path: the table named after the file, or the only table of a
    // copied file. False with a reason that names the file (and the record) for a file that is not
    // there, is being written, is not a measurement table, holds no records, has records whose times
    // go backwards or values that do not fit a head's frame.
    bool load(const QString &path, QString *error = nullptr);

    const QString &path() const { return path_; }
    const std::vector<Row> &rows() const { return rows_; }
    bool isEmpty() const { return rows_.empty(); }
    int count() const { return static_cast<int>(rows_.size()); }

    // "T", the head as text, then " %8d", " %2d", fifteen " %4d", " %5d" and " %3d" from fields
    // 1, 2, 3 to 17, 20 and 21 (field 0 is not used).
    static QByteArray frameText(const QByteArray &head, const Fields &fields);

private:
    QString path_;
    std::vector<Row> rows_;
};

} // namespace tintor
