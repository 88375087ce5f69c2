/*
 * Writes the job's measurement table as an SQLite file: opened through a Qt SQL connection,
 * written through a prepared sqlite3 insert on the same handle. Opening refuses the table being
 * replayed and a file in a place that is not its own, checks the structure and empties the table.
 * Appended records wait in pending_ until the timer's flush writes them in one synced transaction
 * and checkpoints the write-ahead log into the file. CompleteMeasurement fills in the newest
 * record in memory or by an UPDATE of its row. At the close, records that cannot be written go to
 * a CSV recovery file or count as lost; every state change is reported by signals.
 */
#include "MeasurementTable.h"

#include "EngineLimits.h"
#include "MeasurementTableName.h"
#include "ProgramFolder.h"
#include "TTinDataDm.h"
#include "TableCatalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <sqlite3.h>
#include <unistd.h>

namespace tintor
{

namespace
{

// Bound 1-based in flush: 1 to 3 key fields, 4 to 12 CH0 to CH8, 13 Black, 14 Ref, 15 speed, 16
// datetime, 17 to 20 meas to prealarm; fields not named stay NULL.
QString insertStatement(const QString &quotedTable)
{
    return QStringLiteral("INSERT INTO ") + quotedTable
        + QStringLiteral(
            " (MK, BogenNr, FeldNr, CH0, CH1, CH2, CH3, CH4, CH5, CH6, CH7, CH8, Black, Ref, speed,"
            " datetime, meas, rif, alarm, prealarm)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
}

// The counter is atomic and only grows, so each open gets a connection name no other table uses.
QString newConnectionName()
{
    static std::atomic<int> counter { 0 };
    return QStringLiteral("tintor-meas-%1").arg(++counter);
}

// NaN and infinities become 0; otherwise the nearest integer, ties to even under the default
// rounding mode: 2.5 gives 2, -1.5 gives -2.
int32_t roundField(double v)
{
    if (!std::isfinite(v))
        return 0;
    return static_cast<int32_t>(std::nearbyint(v));
}

} // namespace

MeasurementTable::MeasurementTable(const WallClock &clock, QObject *parent)
    : QObject(parent)
    , clock_(clock)
{
    // Only a successful open starts the timer; the close stops it.
    timer_.setInterval(FlushIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &MeasurementTable::WriteToDiskTimerTimer);
    pending_.reserve(4096);
}

MeasurementTable::~MeasurementTable()
{
    CloseMeasurementTable();
}

QString MeasurementTable::tableNameOf(const QString &filePath)
{
    return QFileInfo(filePath).completeBaseName();
}

bool MeasurementTable::OpenMeasurementTable(const QString &jobCode)
{
    QString name = jobCode;
    // A job code that begins with dataFolder_ loses that prefix, and the table is always placed in
    // folder_.
    if (!dataFolder_.isEmpty() && name.startsWith(dataFolder_))
        name.remove(0, dataFolder_.size());
    return openFile(QDir(folder_).filePath(CleanMeasurementTableName(name)), true);
}

bool MeasurementTable::OpenExistingMeasurementTable(const QString &path)
{
    return openFile(path, false);
}

void MeasurementTable::fail(const QString &detail)
{
    emit failureReported(FailureMessage, detail);
}

void MeasurementTable::closeConnection()
{
    // The statement is finalized before its connection closes; handle_ belongs to the Qt
    // connection and is only forgotten here.
    if (insert_)
        sqlite3_finalize(insert_);
    insert_ = nullptr;
    handle_ = nullptr;
    if (!connection_.isEmpty()) {
        {
            QSqlDatabase db = QSqlDatabase::database(connection_, false);
            if (db.isOpen()) {
                // a closed table is one self-contained file that can be copied and replayed
                QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(connection_);
        connection_.clear();
    }
    open_ = false;
}

bool MeasurementTable::openFile(const QString &path, bool define)
{
    // Closing first flushes the previous table or saves its records; the counters below then start
    // afresh for this run.
    CloseMeasurementTable();
    pending_.clear();
    lastIsPending_ = false;
    lastRowId_ = -1;
    perHead_.fill(0);
    storedPerHead_.fill(0);
    lost_ = 0;
    recovered_ = 0;
    writeFailing_ = false;
    path_ = path;
    quotedTable_ = quotedIdentifier(tableNameOf(path));

    // Canonical paths make another spelling of the replayed file match too; the check applies only
    // to a file that exists.
    if (!readOnlyPath_.isEmpty() && QFileInfo::exists(path)
        && QFileInfo(path).canonicalFilePath() == QFileInfo(readOnlyPath_).canonicalFilePath()) {
        fail(path + QStringLiteral(": the table is being replayed and is not written"));
        return false;
    }
    QString notOwn;
    if (!isOwnFilePlace(path, &notOwn)) {
        // emptied and written at every open: never through a link to some other file
        fail(path + QStringLiteral(": ") + notOwn);
        return false;
    }
    if (!define && !QFileInfo::exists(path)) {
        fail(QStringLiteral("%1: table not found").arg(path));
        return false;
    }
    // A new table file is created only when absent; an existing one is reused and judged by the
    // field count check.
    if (define && !QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QString error;
        if (!TTinDataDm::createTableFile(path, measurementTableSql(tableNameOf(path)), &error)) {
            fail(path + QStringLiteral(": ") + error);
            return false;
        }
    }

    connection_ = newConnectionName();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(path);
    // A lock held by another connection is waited on for up to 200 ms before a statement fails.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=200"));
    // Every error after the connection exists closes it again before reporting, so open_ ends
    // false.
    auto failed = [&](const QString &what) {
        const QString detail = path + QStringLiteral(": ") + what;
        closeConnection();
        fail(detail);
        return false;
    };
    if (!db.open())
        return failed(db.lastError().text());
    {
        // While recording, each flush is one transaction appended to the write-ahead log and synced:
        // one disk sync per flush, and a crash never leaves a half-written table. Closing the table
        // folds the log back into the file (see closeConnection).
        QSqlQuery mode(db);
        mode.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        mode.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    }

    QSqlQuery q(db);
    // Rows are written by position: a file of another structure is not taken.
    if (!q.exec(QStringLiteral("SELECT * FROM ") + quotedTable_ + QStringLiteral(" LIMIT 0")))
        return failed(q.lastError().text());
    if (q.record().count() != kMeasurementColumnCount)
        return failed(QStringLiteral("not a measurement table (%1 fields)").arg(q.record().count()));

    // Set before the DELETE: a failure of DELETE, VACUUM or the prepare resets it through failed.
    open_ = true;
    timer_.start();
    // The path shown ends in .DB: "job" becomes "job.DB", a path containing ".DB" is left as it
    // is.
    emit pathChanged(path.contains(QLatin1String(".DB")) ? path : path + QStringLiteral(".DB"));

    // Empty the table and give its space back, so every run starts from an empty file.
    if (!q.exec(QStringLiteral("DELETE FROM ") + quotedTable_))
        return failed(q.lastError().text());
    // Emitted once the rows are gone, before VACUUM.
    emit emptied();
    if (!q.exec(QStringLiteral("VACUUM")))
        return failed(q.lastError().text());

    const QVariant handle = db.driver()->handle();
    // Only a handle of type sqlite3* is taken; with any other driver the open fails.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return failed(QStringLiteral("no SQLite handle"));
    handle_ = *static_cast<sqlite3 *const *>(handle.constData());
    const QByteArray sql = insertStatement(quotedTable_).toUtf8();
    // Prepared on the connection's own handle, so the inserts share it with the Qt queries, the
    // UPDATE of writeCompletion among them.
    if (sqlite3_prepare_v2(handle_, sql.constData(), static_cast<int>(sql.size()), &insert_, nullptr)
        != SQLITE_OK)
        return failed(sqliteError());
    return true;
}

bool MeasurementTable::AppendMeasurement(const MeasurementRecord &record)
{
    if (!open_)
        return false;
    // Records coming faster than the flush timer (a replay) are written at once; only a file that
    // cannot be written loses its oldest records.
    if (static_cast<int>(pending_.size()) >= MaxPending && !writeFailing_)
        flush();
    // After a failed flush writeFailing_ is set, so appends stop trying to flush until the timer's
    // flush succeeds; meanwhile each time MaxPending is reached the oldest half is dropped and
    // counted in lost_.
    if (static_cast<int>(pending_.size()) >= MaxPending) {
        // the file has not been writable for a long time: keep the newest records
        pending_.erase(pending_.begin(), pending_.begin() + MaxPending / 2);
        lost_ += MaxPending / 2;
    }
    pending_.push_back(record);
    MeasurementRecord &r = pending_.back();
    // Stamped at append, not at flush: datetime is the moment the record arrived.
    r.writtenMsecs = clock_.msecsSinceEpoch();
    r.completed = false;
    lastIsPending_ = true;
    // perHead_ counts appended records of heads 0 to HeadPositions-1; storedPerHead_ counts only
    // committed ones.
    if (r.mk >= 0 && r.mk < HeadPositions)
        ++perHead_[r.mk];
    return true;
}

void MeasurementTable::CompleteMeasurement(
    double measured, double reference, int alarmState, int prealarmState)
{
    if (!open_)
        return;
    // The newest record is completed in memory while it waits and is written by the next flush;
    // once flushed, the lastFlushed_ copy is changed and its row rewritten.
    MeasurementRecord *r = nullptr;
    if (lastIsPending_ && !pending_.empty())
        r = &pending_.back();
    else if (lastRowId_ >= 0)
        r = &lastFlushed_;
    // Nothing appended since the open: nothing to complete.
    if (!r)
        return;
    r->completed = true;
    r->meas = roundField(measured);
    r->rif = roundField(reference);
    r->alarm = alarmState;
    r->prealarm = prealarmState;
    if (r == &lastFlushed_ && !writeCompletion(lastRowId_, *r))
        fail(path_ + QStringLiteral(": ") + QStringLiteral("completing the last record failed"));
}

bool MeasurementTable::writeCompletion(qint64 rowId, const MeasurementRecord &r)
{
    // A Qt query on the same connection, prepared anew on each call.
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("UPDATE ") + quotedTable_
        + QStringLiteral(" SET meas = ?, rif = ?, alarm = ?, prealarm = ? WHERE rowid = ?"));
    q.addBindValue(r.meas);
    q.addBindValue(r.rif);
    q.addBindValue(r.alarm);
    q.addBindValue(r.prealarm);
    q.addBindValue(rowId);
    return q.exec();
}

QString MeasurementTable::sqliteError() const
{
    // Empty text when no handle is held.
    return handle_ ? QString::fromUtf8(sqlite3_errmsg(handle_)) : QString();
}

// Local time of a record as ISO text, the form date-time columns are read back from.
const char *MeasurementTable::stamp(qint64 msecs)
{
    // Floor division, so times before the epoch split correctly: -1 ms gives second -1 and milli
    // 999.
    const qint64 second = msecs >= 0 ? msecs / 1000 : (msecs - 999) / 1000;
    const int milli = static_cast<int>(msecs - second * 1000);
    // The date and time part is formatted only when the second changes; within one second only the
    // milliseconds are rewritten.
    if (second != stampSecond_) {
        stampSecond_ = second;
        const std::time_t t = static_cast<std::time_t>(second);
        std::tm local {};
        localtime_r(&t, &local);
        // The modulo keeps each field to its width, so the prefix is always 20 characters,
        // "YYYY-MM-DDTHH:MM:SS.", and the milliseconds land at offset 20.
        std::snprintf(stampText_, sizeof stampText_, "%04d-%02d-%02dT%02d:%02d:%02d.",
            (local.tm_year + 1900) % 10000, (local.tm_mon + 1) % 100, local.tm_mday % 100,
            local.tm_hour % 100, local.tm_min % 100, local.tm_sec % 100);
    }
    // Three digits make 23 characters in all, the length flush binds: 42 ms gives the ending
    // ".042".
    std::snprintf(stampText_ + 20, sizeof stampText_ - 20, "%03d", milli % 1000);
    // The buffer is a member and the next call overwrites it; flush binds it with SQLITE_TRANSIENT
    // and the recovery file copies it into a QByteArray at once.
    return stampText_;
}

bool MeasurementTable::flush()
{
    if (!open_ || !insert_)
        return false;
    if (pending_.empty())
        return true;
    // pending_ is left untouched; flushFailed is emitted on every failure, writeFailingChanged
    // only on the first of a series.
    auto keepForNextFlush = [&](const QString &error) {
        // No box: the records wait for the next flush; each failure is logged.
        emit flushFailed(QStringLiteral("%1: %2 records not written, kept for the next flush: %3")
                             .arg(path_)
                             .arg(pending_.size())
                             .arg(error));
        setWriteFailing(true, error);
        return false;
    };
    // IMMEDIATE takes the write lock at the start, so a busy file fails here before any row is
    // inserted.
    if (sqlite3_exec(handle_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return keepForNextFlush(sqliteError());
    sqlite3_stmt *q = insert_;
    for (const MeasurementRecord &r : pending_) {
        // Resetting before each row lets the one statement run again; every parameter is bound
        // anew.
        sqlite3_reset(q);
        sqlite3_bind_int(q, 1, r.mk);
        sqlite3_bind_int(q, 2, r.bogenNr);
        sqlite3_bind_int(q, 3, r.feldNr);
        for (int c = 0; c < MeasurementRecord::Channels; ++c)
            sqlite3_bind_int(q, 4 + c, r.channel[c]);
        sqlite3_bind_int(q, 13, r.black);
        sqlite3_bind_int(q, 14, r.ref);
        sqlite3_bind_int(q, 15, r.speed);
        sqlite3_bind_text(q, 16, stamp(r.writtenMsecs), 23, SQLITE_TRANSIENT);
        if (r.completed) {
            sqlite3_bind_int(q, 17, r.meas);
            sqlite3_bind_int(q, 18, r.rif);
            sqlite3_bind_int(q, 19, r.alarm);
            sqlite3_bind_int(q, 20, r.prealarm);
        } else {
            for (int i = 17; i <= 20; ++i)
                sqlite3_bind_null(q, i);
        }
        // One failing row rolls back every row of this flush, and none is counted as stored.
        if (sqlite3_step(q) != SQLITE_DONE) {
            const QString error = sqliteError();
            sqlite3_reset(q);
            sqlite3_exec(handle_, "ROLLBACK", nullptr, nullptr, nullptr);
            return keepForNextFlush(error);
        }
    }
    sqlite3_reset(q);
    // Read before the commit: the row of pending_.back(), the last one inserted.
    const qint64 lastId = sqlite3_last_insert_rowid(handle_);
    if (sqlite3_exec(handle_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const QString error = sqliteError();
        sqlite3_exec(handle_, "ROLLBACK", nullptr, nullptr, nullptr);
        return keepForNextFlush(error);
    }
    // Counted only after a successful commit.
    for (const MeasurementRecord &r : pending_)
        if (r.mk >= 0 && r.mk < HeadPositions)
            ++storedPerHead_[r.mk];
    // Fold the log into the table file, so that the file alone (copied during a run or left by a
    // crash) holds every flushed record. Failing here loses nothing: the log keeps them.
    sqlite3_wal_checkpoint_v2(handle_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (lastIsPending_) {
        // The newest record and its rowid are kept, so a later CompleteMeasurement rewrites that
        // row.
        lastFlushed_ = pending_.back();
        lastRowId_ = lastId;
        lastIsPending_ = false;
    }
    pending_.clear();
    // A success ends a failing series and emits the change once.
    setWriteFailing(false, {});
    return true;
}

void MeasurementTable::setWriteFailing(bool failing, const QString &detail)
{
    // The signal fires only on a change, not on every flush.
    if (failing == writeFailing_)
        return;
    writeFailing_ = failing;
    emit writeFailingChanged(failing, detail);
}

QString MeasurementTable::recoveryFileName(const QString &tablePath)
{
    // completeBaseName drops only the last suffix: a table "JOB12.DB" gives
    // "JOB12_not_stored.csv".
    return QFileInfo(tablePath).completeBaseName() + QStringLiteral("_not_stored.csv");
}

// The kept records as text lines, appended to the file; a file left incomplete is removed.
bool MeasurementTable::writeRecoveryFile(const QString &file)
{
    // The same place check as the table itself.
    if (!isOwnFilePlace(file))
        return false;
    QFile out(file);
    // Decides both the header line and how a failed write is undone.
    const bool fresh = !out.exists();
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const qint64 before = out.size();
    QByteArray text;
    if (fresh)
        text += "MK,BogenNr,FeldNr,CH0,CH1,CH2,CH3,CH4,CH5,CH6,CH7,CH8,Black,Ref,speed,datetime,meas,rif,"
                "alarm,"
                "prealarm\n";
    for (const MeasurementRecord &r : pending_) {
        text += QByteArray::number(r.mk) + ',' + QByteArray::number(r.bogenNr) + ','
            + QByteArray::number(r.feldNr);
        for (int c = 0; c < MeasurementRecord::Channels; ++c)
            text += ',' + QByteArray::number(r.channel[c]);
        text += ',' + QByteArray::number(r.black) + ',' + QByteArray::number(r.ref) + ','
            + QByteArray::number(r.speed) + ',' + QByteArray(stamp(r.writtenMsecs));
        if (r.completed)
            text += ',' + QByteArray::number(r.meas) + ',' + QByteArray::number(r.rif) + ','
                + QByteArray::number(r.alarm) + ',' + QByteArray::number(r.prealarm);
        else
            text += ",,,,";
        text += '\n';
    }
    // Counts as written only when every byte was written, flushed and synced with fsync.
    const bool written = out.write(text) == text.size() && out.flush() && ::fsync(out.handle()) == 0;
    out.close();
    // A new file is removed; an existing one is cut back to its former size, so earlier recovered
    // records stay intact.
    if (!written) {
        if (fresh)
            out.remove();
        else
            out.resize(before);
    }
    return written;
}

// At the close, records the table could not take: into a recovery file beside the table, else in
// the recovery folder. Returns the file, or empty when none took them (they are lost).
QString MeasurementTable::keepPendingRecords()
{
    const QString name = recoveryFileName(path_);
    // Beside the table first, then the recovery folder; the first file that takes the records
    // wins.
    QStringList places { QFileInfo(path_).absoluteDir().filePath(name) };
    if (!recoveryFolder_.isEmpty())
        places.append(QDir(recoveryFolder_).filePath(name));
    for (const QString &file : places)
        if (writeRecoveryFile(file))
            return file;
    return {};
}

void MeasurementTable::WriteToDiskTimerTimer()
{
    if (open_) {
        const bool written = flush();
        // Shows the flush time on success, or how many records wait.
        emit flushTimeChanged(written ? clock_.now().toString(QStringLiteral("dd.MM.yyyy - HH:mm:ss"))
                                      : QStringLiteral("Not written: %1 records wait").arg(pending_.size()));
    }
}

void MeasurementTable::CloseMeasurementTable()
{
    timer_.stop();
    // The count is taken before the records are saved; recordsNotStored is emitted even when no
    // file took them.
    if (open_ && !flush()) {
        const qint64 count = static_cast<qint64>(pending_.size());
        const QString file = keepPendingRecords();
        (file.isEmpty() ? lost_ : recovered_) += count;
        emit recordsNotStored(count, file);
    }
    closeConnection();
    // a closed table fails no more: whatever waited is in the table, a recovery file or counted
    setWriteFailing(false, {});
    // Cleared in every case: the records are now in the table, in a recovery file, or counted.
    pending_.clear();
    lastIsPending_ = false;
    lastRowId_ = -1;
}

} // namespace tintor
