/*
 * Stores processed measurement frames in an SQLite table file, one table per job, through a Qt SQL
 * connection. Opening closes any previous table, checks that the file has the 27-field structure
 * and empties it; only then are records accepted. AppendMeasurement buffers records in pending_,
 * and the flush timer writes them in a single transaction. CompleteMeasurement fills in the result
 * fields of the newest record, in memory while it waits or by an UPDATE of its row once written.
 * The clock, failure report and display hooks are callables the owner can replace or leave empty.
 */
#include "MeasurementTable.h"

#include "MeasurementTableName.h"
#include "MessageDisplay.h"
#include "ProgramLogs.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <QVariant>
#include <atomic>
#include <cmath>

namespace tintor
{

namespace
{

// 3 key fields, CH0 to CH14 (15) and the 9 trailing fields of createStatement make 27; openFile
// refuses a file with any other count.
constexpr int ColumnCount = 27;

// Doubles embedded double quotes and wraps the name in quotes, so a file base name can serve as an
// SQL identifier: a"b becomes "a""b".
QString quoteIdentifier(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// The fixed structure of a measurement table, fields in record order.
QString createStatement(const QString &quotedTable)
{
    QString columns = QStringLiteral("MK SMALLINT, BogenNr INTEGER, FeldNr SMALLINT");
    // The insert writes only CH0 to CH8, so CH9 to CH14 and Spot stay NULL in every row.
    for (int c = 0; c < 15; ++c)
        columns += QStringLiteral(", CH%1 SMALLINT").arg(c);
    columns
        += QStringLiteral(", Black SMALLINT, Spot SMALLINT, Ref SMALLINT, speed SMALLINT, datetime TIMESTAMP,"
                          " meas SMALLINT, rif SMALLINT, alarm SMALLINT, prealarm SMALLINT");
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + quotedTable + QStringLiteral(" (") + columns
        + QStringLiteral(")");
}

// The placeholders are bound by position 0 to 19 in flush: CH0 to CH8 at 3 to 11, datetime at 15,
// meas to prealarm at 16 to 19.
QString insertStatement(const QString &quotedTable)
{
    return QStringLiteral("INSERT INTO ") + quotedTable
        + QStringLiteral(
            " (MK, BogenNr, FeldNr, CH0, CH1, CH2, CH3, CH4, CH5, CH6, CH7, CH8, Black, Ref, speed,"
            " datetime, meas, rif, alarm, prealarm)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
}

// The counter is atomic and only grows, so no two tables in one run share a Qt connection name.
QString newConnectionName()
{
    static std::atomic<int> counter { 0 };
    return QStringLiteral("tintor-meas-%1").arg(++counter);
}

// NaN and infinities are stored as 0; otherwise nearbyint uses the current rounding mode, where
// the default sends ties to even: 2.5 gives 2, 3.5 gives 4.
int32_t roundField(double v)
{
    if (!std::isfinite(v))
        return 0;
    return static_cast<int32_t>(std::nearbyint(v));
}

} // namespace

MeasurementTable::MeasurementTable(QObject *parent)
    : QObject(parent)
{
    // Only a successful openFile starts the timer; CloseMeasurementTable stops it.
    timer_.setInterval(FlushIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &MeasurementTable::WriteToDiskTimerTimer);
    pending_.reserve(4096);
    // The clock stamps each record when it is appended; the owner may replace this callable or
    // reportFailure.
    clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    reportFailure = [](int message, const QString &detail) {
        writeErrlog(languageMessage(message) + QStringLiteral(" (") + detail + QLatin1Char(')'));
        messageDisplay().showMessage(languageMessage(message));
    };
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
    return openFile(QDir(folder_).filePath(CleanMeasurementTableName(jobCode)), true);
}

bool MeasurementTable::OpenExistingMeasurementTable(const QString &path)
{
    return openFile(path, false);
}

void MeasurementTable::fail(const QString &detail)
{
    if (reportFailure)
        reportFailure(FailureMessage, detail);
}

void MeasurementTable::closeConnection()
{
    // The prepared insert holds the connection and is released before the connection is removed.
    insert_.reset();
    if (!connection_.isEmpty()) {
        {
            // The inner scope destroys this handle before removeDatabase, which expects no live
            // QSqlDatabase for the name.
            QSqlDatabase db = QSqlDatabase::database(connection_, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(connection_);
        connection_.clear();
    }
    // Cleared in every case, also when no connection was ever made.
    open_ = false;
}

bool MeasurementTable::openFile(const QString &path, bool define)
{
    // Closing first gives the previous table its last flush; the per-run state below then starts
    // afresh.
    CloseMeasurementTable();
    pending_.clear();
    lastIsPending_ = false;
    lastRowId_ = -1;
    perHead_.fill(0);
    flushFailing_ = false;
    path_ = path;
    quotedTable_ = quoteIdentifier(tableNameOf(path));

    // An existing table is only reopened, never created: a missing file fails before any
    // connection is made.
    if (!define && !QFileInfo::exists(path)) {
        fail(QStringLiteral("%1: table not found").arg(path));
        return false;
    }
    if (define)
        QDir().mkpath(QFileInfo(path).absolutePath());

    connection_ = newConnectionName();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(path);
    // A lock held by another connection is waited on for up to 200 ms before a statement fails.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=200"));
    // Every error after the connection exists closes it again before reporting, so open_ ends
    // false and no connection is left behind.
    auto failed = [&](const QString &what) {
        const QString detail = path + QStringLiteral(": ") + what;
        closeConnection();
        fail(detail);
        return false;
    };
    if (!db.open())
        return failed(db.lastError().text());

    QSqlQuery q(db);
    // IF NOT EXISTS leaves an existing table as it is; the field count check below then judges it.
    if (define && !q.exec(createStatement(quotedTable_)))
        return failed(q.lastError().text());
    // Rows are written by position: a file of another structure is not taken.
    if (!q.exec(QStringLiteral("SELECT * FROM ") + quotedTable_ + QStringLiteral(" LIMIT 0")))
        return failed(q.lastError().text());
    if (q.record().count() != ColumnCount)
        return failed(QStringLiteral("not a measurement table (%1 fields)").arg(q.record().count()));

    // Set before the DELETE: a failure of DELETE, VACUUM or the prepare resets it through failed.
    open_ = true;
    timer_.start();
    // The path shown ends in .DB: "job" is shown as "job.DB", a path already containing ".DB"
    // unchanged.
    if (showPath)
        showPath(path.contains(QLatin1String(".DB")) ? path : path + QStringLiteral(".DB"));

    // Empty the table and give its space back, so every run starts from an empty file.
    if (!q.exec(QStringLiteral("DELETE FROM ") + quotedTable_))
        return failed(q.lastError().text());
    // The panes are cleared right after the rows are gone, before VACUUM.
    if (clearPanes)
        clearPanes();
    if (!q.exec(QStringLiteral("VACUUM")))
        return failed(q.lastError().text());

    // Prepared last, once the table is final; flush refuses to run without it.
    insert_.emplace(db);
    if (!insert_->prepare(insertStatement(quotedTable_)))
        return failed(insert_->lastError().text());
    return true;
}

bool MeasurementTable::AppendMeasurement(const MeasurementRecord &record)
{
    // Before an open, or after a failed one, records are refused with false.
    if (!open_)
        return false;
    if (static_cast<int>(pending_.size()) >= MaxPending) {
        // the file has not been writable for a long time: keep the newest records
        pending_.erase(pending_.begin(), pending_.begin() + MaxPending / 2);
    }
    pending_.push_back(record);
    MeasurementRecord &r = pending_.back();
    // The time stamp is taken at append, not at flush, so datetime is the moment the record
    // arrived.
    r.writtenMsecs = clock ? clock() : 0;
    r.completed = false;
    lastIsPending_ = true;
    // Only mk values 0 to 3 are counted; records with other values are still stored.
    if (r.mk >= 0 && r.mk < 4)
        ++perHead_[r.mk];
    return true;
}

void MeasurementTable::CompleteMeasurement(
    double measured, double reference, int alarmState, int prealarmState)
{
    if (!open_)
        return;
    // While the newest record waits in pending_ it is completed in memory and written by the next
    // flush; once flushed, the lastFlushed_ copy is changed and its row rewritten by rowid.
    MeasurementRecord *r = nullptr;
    if (lastIsPending_ && !pending_.empty())
        r = &pending_.back();
    else if (lastRowId_ >= 0)
        r = &lastFlushed_;
    // Nothing appended since the open: the call does nothing.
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

bool MeasurementTable::flush()
{
    // False when closed or without a prepared insert; true when nothing waits.
    if (!open_ || !insert_)
        return false;
    if (pending_.empty())
        return true;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    auto flushFailed = [&](const QString &error) {
        // Only the first failure of a series is reported; a successful flush ends the series, so
        // the next failure is reported again.
        if (!flushFailing_)
            fail(path_ + QStringLiteral(": ") + error);
        flushFailing_ = true;
        return false;
    };
    if (!db.transaction())
        return flushFailed(db.lastError().text());
    QSqlQuery &q = *insert_;
    // A typed null, bound to meas through prealarm of records not yet completed.
    const QVariant empty(QMetaType::fromType<int>());
    // All waiting rows go in one transaction: either all are stored, or the rollback leaves
    // pending_ untouched for the next timer tick.
    for (const MeasurementRecord &r : pending_) {
        q.bindValue(0, r.mk);
        q.bindValue(1, r.bogenNr);
        q.bindValue(2, r.feldNr);
        for (int c = 0; c < MeasurementRecord::Channels; ++c)
            q.bindValue(3 + c, r.channel[c]);
        q.bindValue(12, r.black);
        q.bindValue(13, r.ref);
        q.bindValue(14, r.speed);
        q.bindValue(15, QDateTime::fromMSecsSinceEpoch(r.writtenMsecs));
        if (r.completed) {
            q.bindValue(16, r.meas);
            q.bindValue(17, r.rif);
            q.bindValue(18, r.alarm);
            q.bindValue(19, r.prealarm);
        } else {
            for (int i = 16; i < 20; ++i)
                q.bindValue(i, empty);
        }
        if (!q.exec()) {
            const QString error = q.lastError().text();
            db.rollback();
            return flushFailed(error);
        }
    }
    // The id of the last insert is the row of pending_.back(), kept so that a later completion can
    // update it.
    const qint64 lastId = q.lastInsertId().toLongLong();
    if (!db.commit()) {
        const QString error = db.lastError().text();
        db.rollback();
        return flushFailed(error);
    }
    flushFailing_ = false;
    if (lastIsPending_) {
        lastFlushed_ = pending_.back();
        lastRowId_ = lastId;
        lastIsPending_ = false;
    }
    pending_.clear();
    return true;
}

// The flush time is shown after every tick while open, even when the flush failed; trimHeadPanes
// runs on every tick, open or not.
void MeasurementTable::WriteToDiskTimerTimer()
{
    if (open_) {
        flush();
        if (showFlushTime)
            showFlushTime(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy - HH:mm:ss")));
    }
    if (trimHeadPanes)
        trimHeadPanes();
}

void MeasurementTable::CloseMeasurementTable()
{
    // Stopping the timer first leaves no tick between the final flush and the close; records that
    // flush cannot write are dropped with pending_.clear().
    timer_.stop();
    if (open_)
        flush();
    closeConnection();
    pending_.clear();
    lastIsPending_ = false;
    lastRowId_ = -1;
}

} // namespace tintor
