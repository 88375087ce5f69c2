#pragma once

#include "EngineLimits.h"
#include "MeasurementRecord.h"
#include "WallClock.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tintor
{

// The measurement table of the running job: one SQLite file per table in the measurement folder,
// named after the cleaned job code with ".DB". Records are collected in memory as frames arrive and
// written by WriteToDiskTimer in one transaction per flush, so a crash between two flushes leaves a
// consistent file that lacks only the records since the last flush.
class MeasurementTable : public QObject
{
    Q_OBJECT
public:
    static constexpr int FlushIntervalMs = 5000;
    static constexpr int FailureMessage = 238;
    // Records kept for a later flush while the file cannot be written; older ones are dropped beyond.
    static constexpr int MaxPending = 1 << 18;

    // clock: the local time written with each record.
    explicit MeasurementTable(const WallClock &clock = systemWallClock(), QObject *parent = nullptr);
    ~MeasurementTable() override;

    // The measurement folder (setting Nexomeas) in which new tables are created.
    void setFolder(const QString &folder) { folder_ = folder; }
    const QString &folder() const { return folder_; }

    // Where the records kept for a flush go when the table cannot take them at its close and the
    // table's own folder cannot take the recovery file either (the program folder).
    void setRecoveryFolder(const QString &folder) { recoveryFolder_ = folder; }

    // A table that is only read (the recorded table a replay plays back): opening it for a job,
    // which would empty it, is refused.
    void setReadOnlyTable(const QString &path) { readOnlyPath_ = path; }

    // The data folder, which callers may put in front of the job code; only the part after it names
    // the table.
    void setDataFolder(const QString &folder) { dataFolder_ = folder; }

    // Called by the console when a job starts: defines the table from the fixed structure (file name
    // cleaned), creates it when missing, opens it, starts WriteToDiskTimer and empties it. A failure
    // reports message 238 and leaves the table closed; frames are then processed without records.
    bool OpenMeasurementTable(const QString &jobCode);
    // The same for an existing table under its exact path: no structure applied, nothing created.
    bool OpenExistingMeasurementTable(const QString &path);

    bool isOpen() const { return open_; }
    // Path of the table file; stays after closing until the next open.
    const QString &path() const { return path_; }

    // Frame processing: one record per processed frame while the table is open.
    bool AppendMeasurement(const MeasurementRecord &record);
    // The console's evaluation of the frame just appended: value, reference, alarm and pre-alarm
    // states, rounded to integers.
    void CompleteMeasurement(double measured, double reference, int alarmState, int prealarmState);

    // WriteToDiskTimer's tick: flush and show the time (the head panes trim themselves).
    void WriteToDiskTimerTimer();
    // Writes every collected record in one transaction. False (and message 238) when that fails;
    // the records stay collected for the next flush.
    bool flush();
    // Stops the timer, flushes and closes the table. Records the table cannot take are written to a
    // recovery file beside it (or in the recovery folder) and reported with recordsNotStored.
    void CloseMeasurementTable();
    // From a failed flush until the next one that succeeds.
    bool writeFailing() const { return writeFailing_; }

    QTimer &WriteToDiskTimer() { return timer_; }
    int pendingRecords() const { return static_cast<int>(pending_.size()); }
    // Records taken per head position since the table was opened.
    const std::array<qint64, HeadPositions> &recordsPerHead() const { return perHead_; }
    // Records per head position actually written into the table since it was opened.
    const std::array<qint64, HeadPositions> &storedPerHead() const { return storedPerHead_; }
    // Records taken but written nowhere: dropped while the file could not be written for long, or
    // still waiting when the table was closed and no recovery file could take them.
    qint64 lostRecords() const { return lost_; }
    // Records that went into a recovery file instead of the table.
    qint64 recoveredRecords() const { return recovered_; }
    // The columns of a recovery file: a header line with the table's field names, then one line per
    // record, comma separated, empty where the table would hold nothing.
    static QString recoveryFileName(const QString &tablePath);

    // Table name inside a table file: the file's name without its extension.
    static QString tableNameOf(const QString &filePath);

signals:
    // A table that cannot be defined, opened or written: message 238 and the reason. The program
    // writes it to the error log and shows the message.
    void failureReported(int message, const QString &detail);
    // A failed flush, with the reason, for the error log. Its records are kept for the next flush,
    // and status panel 2 tells that they wait.
    void flushFailed(const QString &detail);
    // Status panel 2 of the service window: the time of the last flush, or that records wait.
    void flushTimeChanged(const QString &text);
    // The table stopped taking records (failing, with the reason) or takes them again, or was
    // closed while failing; once per change, not per flush.
    void writeFailingChanged(bool failing, const QString &detail);
    // At the close: `count` records could not go into the table; they are in `file`, or nowhere
    // when it is empty.
    void recordsNotStored(qint64 count, const QString &file);
    // Status panel 3: the table's file name.
    void pathChanged(const QString &text);
    // The table was emptied at its opening: the service panes start afresh.
    void emptied();

private:
    bool openFile(const QString &path, bool define);
    void fail(const QString &detail);
    void closeConnection();
    void setWriteFailing(bool failing, const QString &detail);
    bool writeRecoveryFile(const QString &file);
    QString keepPendingRecords();
    bool writeCompletion(qint64 rowId, const MeasurementRecord &r);
    const char *stamp(qint64 msecs);
    QString sqliteError() const;

    const WallClock &clock_;
    QString folder_;
    QString dataFolder_;
    QString recoveryFolder_;
    QString readOnlyPath_;
    QString path_;
    QString connection_;
    QString quotedTable_;
    bool open_ = false;
    QTimer timer_;
    // The open file's connection and its prepared insert; flushes run on the SQLite handle directly
    // so that writing a record costs a few bindings and no conversions.
    sqlite3 *handle_ = nullptr;
    sqlite3_stmt *insert_ = nullptr;
    char stampText_[64] = {};
    qint64 stampSecond_ = -1;
    std::vector<MeasurementRecord> pending_;
    bool lastIsPending_ = false;
    qint64 lastRowId_ = -1;
    MeasurementRecord lastFlushed_;
    std::array<qint64, HeadPositions> perHead_ {};
    std::array<qint64, HeadPositions> storedPerHead_ {};
    qint64 lost_ = 0;
    qint64 recovered_ = 0;
    bool writeFailing_ = false;
};

} // namespace tintor
