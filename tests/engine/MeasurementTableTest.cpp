/*
 * Exercises MeasurementTable, which holds appended measurement records in memory and writes them
 * to an SQLite table file when its 5000 ms timer fires, when flush is called or when the table is
 * closed. A fixed wall clock makes the flush time and the stored datetime predictable. Reader
 * opens the same file through its own named connection, either to see only what reached disk or to
 * hold an exclusive lock that makes opens and flushes fail. The tests follow records through
 * opening, completion, flushing, failure signals, a filled file system and the recovery CSV
 * written at close.
 */
#include "MeasurementTable.h"

#include "FixedWallClock.h"
#include "TestSupport.h"
#include "tests/common/TestContext.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tintor;

namespace
{

// Channel c of a record for patch p holds 1000 + 10·c + p, so each stored value shows its column
// and patch; for patch 3, CH0 is 1003 and CH8 is 1083.
MeasurementRecord frame(int head, int repeat, int patch)
{
    MeasurementRecord r;
    r.mk = static_cast<int16_t>(head);
    r.bogenNr = repeat;
    r.feldNr = static_cast<int16_t>(patch);
    for (int c = 0; c < MeasurementRecord::Channels; ++c)
        r.channel[c] = 1000 + 10 * c + patch;
    r.black = 1234;
    r.ref = 40000;
    r.speed = 25;
    return r;
}

// `count` records for four heads, then two ticks of the flush timer.
void appendAndFlushTwice(MeasurementTable &table, int count)
{
    // Heads cycle 0 to 3 and patches 0 to 7, and the repeat number equals the index. The timer
    // slot is called directly, so no event loop or real wait is needed.
    for (int i = 0; i < count; ++i)
        table.AppendMeasurement(frame(i % 4, i, i % 8));
    table.WriteToDiskTimerTimer();
    table.WriteToDiskTimerTimer();
}

// Reads a table file through its own connection, as the reports and the simulation do.
class Reader
{
public:
    explicit Reader(const QString &path)
    {
        // Qt keys database connections by name, so each Reader takes a new name; this lets several
        // Readers on the same or different files exist at once, and the destructor removes its own
        // entry.
        static int n = 0;
        name_ = QStringLiteral("reader-%1").arg(++n);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        db.open();
        // The SQL table inside a file is named from the path by tableNameOf; the crash test
        // queries a table named crash in crash.DB.
        table_ = MeasurementTable::tableNameOf(path);
    }
    ~Reader() { QSqlDatabase::removeDatabase(name_); }
    QSqlDatabase db() const { return QSqlDatabase::database(name_); }
    int count() const
    {
        QSqlQuery q(db());
        // A failed query or an empty result gives -1, which matches no expected count, so an
        // unreadable file fails the test instead of reading as empty.
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table_)) || !q.next())
            return -1;
        return q.value(0).toInt();
    }
    std::vector<QSqlRecord> rows() const
    {
        std::vector<QSqlRecord> out;
        QSqlQuery q(db());
        // Ordering by rowid returns rows in insertion order, so rows()[1] is the second appended
        // record.
        q.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table_));
        while (q.next())
            out.push_back(q.record());
        return out;
    }

private:
    QString name_;
    QString table_;
};

class MeasurementTableTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Every flush and every stored datetime read this one fixed instant, so the status text and
    // the datetime column can be compared exactly.
    test::FixedWallClock clock { QDateTime(QDate(2026, 12, 13), QTime(1, 2, 3)) };
    MeasurementTable table { clock };
    QStringList failures;

    void SetUp() override
    {
        table.setFolder(dir.filePath(QStringLiteral("Meas")));
        QObject::connect(
            &table, &MeasurementTable::failureReported, [this](int message, const QString &detail) {
                // failureReported is the message-box channel. Each report is kept as its number, a
                // space and its detail, so tests can count reports and check the number prefix.
                failures << QStringLiteral("%1 %2").arg(message).arg(detail);
            });
    }
};

} // namespace

TEST_F(MeasurementTableTest, RecordsAreWrittenByFieldPositionAtEachFlush)
{
    ASSERT_TRUE(table.OpenMeasurementTable(QStringLiteral("job 1/a")));
    // Spaces and slashes in the job name become underscores, and the file gets a .DB suffix in the
    // table folder.
    EXPECT_EQ(table.path(), QDir(table.folder()).filePath(QStringLiteral("job_1_a.DB")));
    EXPECT_TRUE(table.WriteToDiskTimer().isActive());
    EXPECT_EQ(table.WriteToDiskTimer().interval(), 5000);

    table.AppendMeasurement(frame(1, 7, 3));
    // The completion applies to the record appended just before it, frame(1, 7, 3); 151.6 is
    // stored as 152 in the meas column.
    table.CompleteMeasurement(151.6, 150, 1, 2);
    table.AppendMeasurement(frame(2, 8, 4)); // not completed
    Reader reader(table.path());
    EXPECT_EQ(reader.count(), 0); // nothing before the flush
    // Both records wait in memory, and the other connection sees nothing, because appending alone
    // did not touch the file.
    EXPECT_EQ(table.pendingRecords(), 2);

    QStringList status;
    QObject::connect(
        &table, &MeasurementTable::flushTimeChanged, [&](const QString &text) { status << text; });
    table.WriteToDiskTimerTimer();
    EXPECT_EQ(status, QStringList { QStringLiteral("13.12.2026 - 01:02:03") }); // the time of the flush
    const std::vector<QSqlRecord> rows = reader.rows();
    ASSERT_EQ(rows.size(), 2u);
    const QSqlRecord &r = rows[0];
    // Columns by position: MK, BogenNr and FeldNr at 0 to 2, CH0 to CH14 at 3 to 17, then Black,
    // Spot, Ref, speed, datetime, meas, rif, alarm and prealarm at 18 to 26. Names are compared
    // case-insensitively.
    ASSERT_EQ(r.count(), 27);
    const char *names[] = { "MK", "BogenNr", "FeldNr", "CH0", "CH14", "Black", "Spot", "Ref", "speed",
        "datetime", "meas", "rif", "alarm", "prealarm" };
    const int positions[] = { 0, 1, 2, 3, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26 };
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(r.fieldName(positions[i]).toLower(), QString::fromLatin1(names[i]).toLower());
    EXPECT_EQ(r.value(0).toInt(), 1);
    EXPECT_EQ(r.value(1).toInt(), 7);
    EXPECT_EQ(r.value(2).toInt(), 3);
    EXPECT_EQ(r.value(3).toInt(), 1003);
    // Position 11 is CH8: 1000 + 10·8 + patch 3 = 1083.
    EXPECT_EQ(r.value(11).toInt(), 1083);
    EXPECT_TRUE(r.value(12).isNull()); // CH9..CH14 stay empty
    EXPECT_EQ(r.value(18).toInt(), 1234);
    EXPECT_TRUE(r.value(19).isNull());
    EXPECT_EQ(r.value(20).toInt(), 40000);
    EXPECT_EQ(r.value(21).toInt(), 25);
    EXPECT_EQ(r.value(22).toDateTime(), QDateTime(QDate(2026, 12, 13), QTime(1, 2, 3)));
    EXPECT_EQ(r.value(23).toInt(), 152);
    EXPECT_EQ(r.value(24).toInt(), 150);
    EXPECT_EQ(r.value(25).toInt(), 1);
    EXPECT_EQ(r.value(26).toInt(), 2);
    EXPECT_TRUE(rows[1].value(23).isNull());

    // a completion that arrives after its record was flushed edits the stored record
    table.CompleteMeasurement(99.5, 98, 0, 0);
    // This completion targets the last appended record, frame(2, 8, 4), which is already on disk,
    // so the stored row is edited; 99.5 becomes 100.
    EXPECT_EQ(reader.rows()[1].value(23).toInt(), 100);
    // recordsPerHead counts appended records by head index: one for head 1 and one for head 2.
    EXPECT_EQ(table.recordsPerHead()[1], 1);
    EXPECT_EQ(table.recordsPerHead()[2], 1);
    table.CloseMeasurementTable();
    EXPECT_FALSE(table.WriteToDiskTimer().isActive());

    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MeasurementTableTest, RecordingAJobTwiceKeepsOnlyTheSecondRun)
{
    ASSERT_TRUE(table.OpenMeasurementTable(QStringLiteral("261213_010203")));
    for (int i = 0; i < 50; ++i)
        table.AppendMeasurement(frame(0, i, 1));
    table.CloseMeasurementTable();
    // Close wrote all 50 records, although flush was never called.
    EXPECT_EQ(Reader(table.path()).count(), 50);

    // the console may name the table as the data folder followed by the job code
    table.setDataFolder(QStringLiteral("/srv/tintor/Data/"));
    // With setDataFolder set, a job name that starts with the data folder loses that prefix and
    // maps to the same file as before, and reopening empties it.
    ASSERT_TRUE(table.OpenMeasurementTable(QStringLiteral("/srv/tintor/Data/261213_010203")));
    EXPECT_EQ(table.path(), QDir(table.folder()).filePath(QStringLiteral("261213_010203.DB")));
    EXPECT_EQ(Reader(table.path()).count(), 0);
    table.CloseMeasurementTable();

    int cleared = 0;
    QObject::connect(&table, &MeasurementTable::emptied, [&] { ++cleared; });
    // A lowercase .db suffix names the same .DB file; reopening an existing table empties it and
    // emits emptied once.
    ASSERT_TRUE(table.OpenMeasurementTable(QStringLiteral("261213_010203.db")));
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(Reader(table.path()).count(), 0);
    table.AppendMeasurement(frame(3, 1, 2));
    table.CloseMeasurementTable();
    // No -wal file remains after close, so the table file is complete on its own.
    EXPECT_FALSE(QFile::exists(table.path() + QStringLiteral("-wal"))); // one file once closed
    const std::vector<QSqlRecord> rows = Reader(table.path()).rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value(0).toInt(), 3);
}

TEST_F(MeasurementTableTest, CrashBetweenFlushesLeavesTheFlushedRecords)
{
    ASSERT_TRUE(table.OpenMeasurementTable(QStringLiteral("crash")));
    for (int i = 0; i < 10; ++i)
        table.AppendMeasurement(frame(0, i, 0));
    // The flush writes the first ten records; the next five stay only in memory, so the copy taken
    // below holds exactly ten.
    ASSERT_TRUE(table.flush());
    for (int i = 0; i < 5; ++i)
        table.AppendMeasurement(frame(0, 100 + i, 0));
    // what a crash now leaves on disk
    const QString copy = dir.filePath(QStringLiteral("crash.DB"));
    ASSERT_TRUE(QFile::copy(table.path(), copy));
    QFile::copy(table.path() + QStringLiteral("-wal"), copy + QStringLiteral("-wal"));
    Reader reader(copy);
    QSqlQuery check(reader.db());
    // The copy, taken while the table is still open, must pass SQLite's integrity check.
    ASSERT_TRUE(check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next());
    EXPECT_EQ(check.value(0).toString(), QStringLiteral("ok"));
    QSqlQuery q(reader.db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM crash")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 10);
}

TEST_F(MeasurementTableTest, CorruptMissingOrLockedTableIsReportedAndFramesGoOn)
{
    QDir().mkpath(table.folder());
    QFile bad(QDir(table.folder()).filePath(QStringLiteral("bad.DB")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' are not an SQLite file, so opening fails with exactly one report.
    bad.write(QByteArray(4096, 'x'));
    bad.close();
    EXPECT_FALSE(table.OpenMeasurementTable(QStringLiteral("bad")));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].startsWith(QLatin1String("238 ")));
    EXPECT_FALSE(table.isOpen());
    // With no table open, AppendMeasurement returns false, CompleteMeasurement is still accepted
    // and the flush timer stays stopped.
    EXPECT_FALSE(table.AppendMeasurement(frame(0, 1, 1))); // shown, not recorded
    table.CompleteMeasurement(1, 1, 0, 0);
    EXPECT_FALSE(table.WriteToDiskTimer().isActive());

    failures.clear();
    EXPECT_FALSE(table.OpenExistingMeasurementTable(dir.filePath(QStringLiteral("none.DB"))));
    EXPECT_EQ(failures.size(), 1);

    // another program holds the file locked
    ASSERT_TRUE(table.OpenMeasurementTable(QStringLiteral("locked")));
    table.CloseMeasurementTable();
    failures.clear();
    {
        Reader other(table.path());
        QSqlQuery lock(other.db());
        // BEGIN EXCLUSIVE on another connection stops this table from opening the file; after the
        // rollback, the same open succeeds.
        ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        EXPECT_FALSE(table.OpenMeasurementTable(QStringLiteral("locked")));
        EXPECT_EQ(failures.size(), 1);
        lock.exec(QStringLiteral("ROLLBACK"));
    }
    EXPECT_TRUE(table.OpenMeasurementTable(QStringLiteral("locked")));
}

TEST_F(MeasurementTableTest, ExistingTableIsUsedUnderItsExactPath)
{
    ASSERT_TRUE(table.OpenMeasurementTable(QStringLiteral("Demo 5 Colors")));
    const QString made = table.path();
    table.AppendMeasurement(frame(0, 1, 1));
    table.CloseMeasurementTable();
    ASSERT_TRUE(table.OpenExistingMeasurementTable(made));
    EXPECT_EQ(table.path(), made);
    // Opening by exact path keeps that path but clears the records, as any job start does.
    EXPECT_EQ(Reader(made).count(), 0); // emptied like any job start
}

TEST_F(MeasurementTableTest, FailingFlushKeepsRecordsForTheNextOne)
{
    ASSERT_TRUE(table.OpenMeasurementTable(QStringLiteral("busy")));
    table.AppendMeasurement(frame(0, 1, 1));
    QStringList flushFailures;
    QObject::connect(
        &table, &MeasurementTable::flushFailed, [&](const QString &detail) { flushFailures << detail; });
    Reader other(table.path());
    QSqlQuery lock(other.db());
    ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    // While the lock is held, each flush fails, emits flushFailed with a detail and keeps the
    // record pending; failureReported stays silent.
    EXPECT_FALSE(table.flush());
    EXPECT_FALSE(table.flush());
    EXPECT_TRUE(failures.isEmpty()); // no box for a flush
    EXPECT_EQ(flushFailures.size(), 2); // each one logged
    EXPECT_EQ(table.pendingRecords(), 1);
    lock.exec(QStringLiteral("ROLLBACK"));
    // Once the lock is released, the next flush writes the waiting record, and the other
    // connection sees it.
    EXPECT_TRUE(table.flush());
    EXPECT_EQ(other.count(), 1);
}

TEST_F(MeasurementTableTest, AfterAFlushTheTableFileAloneHoldsTheRecords)
{
    ASSERT_TRUE(table.OpenMeasurementTable(QStringLiteral("alone")));
    for (int i = 0; i < 10; ++i)
        table.AppendMeasurement(frame(i % 2, i, 0));
    ASSERT_TRUE(table.flush());
    table.AppendMeasurement(frame(0, 99, 0));
    // the table file copied without its log, as a technician copies it during a run
    const QString copy = dir.filePath(QStringLiteral("alone.DB"));
    // Only the table file is copied, without the log, so ten rows in the copy mean the flush moved
    // the records into the table file itself.
    ASSERT_TRUE(QFile::copy(table.path(), copy));
    Reader reader(copy);
    EXPECT_EQ(reader.count(), 10);
    // storedPerHead counts written records per head, five each for heads 0 and 1; the eleventh
    // record, still pending, is not counted.
    EXPECT_EQ(table.storedPerHead()[0], 5);
    EXPECT_EQ(table.storedPerHead()[1], 5);
}

// The measurement folder on a small file system that fills up while recording.
TEST_F(MeasurementTableTest, FullDiskKeepsRecordsUntilSpaceIsFreed)
{
    const QString folder = test::smallFileSystem();
    if (folder.isEmpty())
        return; // ran in a child on the small file system
    QStringList flushFailures;
    QStringList status;
    QObject::connect(
        &table, &MeasurementTable::flushFailed, [&](const QString &detail) { flushFailures << detail; });
    QObject::connect(
        &table, &MeasurementTable::flushTimeChanged, [&](const QString &text) { status << text; });
    table.setFolder(folder);
    ASSERT_TRUE(table.OpenMeasurementTable(QStringLiteral("full")));
    const QString fillerPath = test::fillFileSystem(folder);
    ASSERT_FALSE(fillerPath.isEmpty());
    const int count = 3000;
    appendAndFlushTwice(table, count);
    EXPECT_EQ(flushFailures.size(), 2);
    EXPECT_TRUE(failures.isEmpty()); // no box
    ASSERT_FALSE(status.isEmpty());
    EXPECT_TRUE(status.last().startsWith(QStringLiteral("Not written"))) << status.last().toStdString();
    EXPECT_EQ(table.pendingRecords(), count);
    EXPECT_EQ(table.storedPerHead()[0] + table.storedPerHead()[1], 0);

    // space again: the next flush writes everything that waited
    ASSERT_TRUE(QFile::remove(fillerPath));
    // After the filler is removed, one tick writes every waiting record with no new failure.
    table.WriteToDiskTimerTimer();
    EXPECT_EQ(flushFailures.size(), 2);
    EXPECT_EQ(table.pendingRecords(), 0);
    qint64 stored = 0;
    // Summed over every head index, because heads 0 to 3 were used.
    for (qint64 n : table.storedPerHead())
        stored += n;
    EXPECT_EQ(stored, count);
    const QString path = table.path();
    table.CloseMeasurementTable();
    EXPECT_EQ(table.lostRecords(), 0);
    // Close leaves no log file and nothing lost, and a fresh connection reads every record.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
    Reader reader(path);
    EXPECT_EQ(reader.count(), count);
}

TEST_F(MeasurementTableTest, RecordsWaitingAtCloseGoToARecoveryFileBesideTheTable)
{
    ASSERT_TRUE(table.OpenMeasurementTable(QStringLiteral("lost")));
    table.AppendMeasurement(frame(0, 1, 1));
    ASSERT_TRUE(table.flush());
    table.AppendMeasurement(frame(1, 2, 1));
    table.CompleteMeasurement(151.6, 150, 1, 0);
    table.AppendMeasurement(frame(1, 3, 1));
    QList<std::pair<qint64, QString>> notStored;
    QObject::connect(&table, &MeasurementTable::recordsNotStored, [&](qint64 count, const QString &file) {
        notStored.append({ count, file });
    });
    Reader other(table.path());
    QSqlQuery lock(other.db());
    ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    // Closing while another connection holds the lock cannot store the two pending records. With
    // no recovery folder set, they go to a CSV beside the table, named after the job with
    // _not_stored.csv, and recordsNotStored reports the count and the file once.
    table.CloseMeasurementTable();
    lock.exec(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(table.lostRecords(), 0);
    EXPECT_EQ(table.recoveredRecords(), 2);
    EXPECT_EQ(table.storedPerHead()[0], 1);
    EXPECT_EQ(table.storedPerHead()[1], 0);
    // recordsPerHead counts both appended records of head 1, while storedPerHead counts only those
    // that reached the table, here none.
    EXPECT_EQ(table.recordsPerHead()[1], 2);
    const QString file = QDir(table.folder()).filePath(QStringLiteral("lost_not_stored.csv"));
    ASSERT_EQ(notStored.size(), 1);
    EXPECT_EQ(notStored[0], std::make_pair(qint64 { 2 }, file));
    QFile recovery(file);
    ASSERT_TRUE(recovery.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = recovery.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("MK,BogenNr,FeldNr,CH0,")) << lines[0].toStdString();
    // A CSV row holds head, repeat, patch, the nine channel values, Black, Ref, speed, an ISO
    // datetime with milliseconds and the four evaluation columns; the empty channels and Spot are
    // left out.
    EXPECT_EQ(lines[1],
        "1,2,1,1001,1011,1021,1031,1041,1051,1061,1071,1081,1234,40000,25,2026-12-13T01:02:03.000,152,150,1,"
        "0");
    EXPECT_TRUE(lines[2].endsWith(",,,,")) << "not completed: no evaluation";
}

// The measurement folder full at the end of a run: the operator is told once while the records
// wait, and at the close they go to the recovery folder, or are counted lost without one.
TEST_F(MeasurementTableTest, FullDiskAtCloseKeepsTheRecordsElsewhereOrCountsThem)
{
    const QString folder = test::smallFileSystem();
    if (folder.isEmpty())
        return; // ran in a child on the small file system
    struct Case {
        const char *job;
        bool recoveryFolder;
    };
    // Each case uses its own table, so the two runs share only the small file system; the filler
    // is removed at the end so the next case starts with free space.
    for (const Case c : { Case { "kept", true }, Case { "dropped", false } }) {
        SCOPED_TRACE(c.job);
        MeasurementTable full { clock };
        QList<bool> failing;
        QList<std::pair<qint64, QString>> notStored;
        QObject::connect(&full, &MeasurementTable::writeFailingChanged,
            [&](bool now, const QString &) { failing.append(now); });
        QObject::connect(&full, &MeasurementTable::recordsNotStored, [&](qint64 count, const QString &file) {
            notStored.append({ count, file });
        });
        full.setFolder(folder);
        QTemporaryDir elsewhere;
        if (c.recoveryFolder)
            full.setRecoveryFolder(elsewhere.path());
        ASSERT_TRUE(full.OpenMeasurementTable(QString::fromLatin1(c.job)));
        const QString fillerPath = test::fillFileSystem(folder);
        ASSERT_FALSE(fillerPath.isEmpty());
        const int count = 3000;
        appendAndFlushTwice(full, count);
        // writeFailingChanged fires only on a change of state: true at the first failing flush,
        // not again at the second, and false at close.
        EXPECT_EQ(failing, QList<bool> { true }) << "told once, not at every flush";
        EXPECT_TRUE(full.writeFailing());

        full.CloseMeasurementTable();
        EXPECT_EQ(failing, (QList<bool> { true, false }));
        ASSERT_EQ(notStored.size(), 1);
        EXPECT_EQ(notStored[0].first, count);
        // With a recovery folder, the CSV there has a header plus one line per record, and those
        // records count as recovered. Without one, recordsNotStored carries an empty path and
        // every record counts as lost.
        if (c.recoveryFolder) {
            EXPECT_EQ(notStored[0].second, elsewhere.filePath(QStringLiteral("kept_not_stored.csv")));
            QFile recovery(notStored[0].second);
            ASSERT_TRUE(recovery.open(QIODevice::ReadOnly));
            EXPECT_EQ(recovery.readAll().count('\n'), count + 1);
            EXPECT_EQ(full.lostRecords(), 0);
            EXPECT_EQ(full.recoveredRecords(), count);
        } else {
            EXPECT_TRUE(notStored[0].second.isEmpty());
            EXPECT_EQ(full.lostRecords(), count);
        }
        EXPECT_FALSE(QFile::exists(
            folder + QStringLiteral("/") + QString::fromLatin1(c.job) + QStringLiteral("_not_stored.csv")))
            << "no half-written file is left on the full disk";
        ASSERT_TRUE(QFile::remove(fillerPath));
    }
}

// Records that come faster than the flush timer (a replay at full speed) are all written.
TEST_F(MeasurementTableTest, RecordsFasterThanTheFlushTimerAreAllWritten)
{
    ASSERT_TRUE(table.OpenMeasurementTable(QStringLiteral("fast")));
    // MaxPending + 5 records are appended with no timer tick, more than the pending limit; all of
    // them must still be stored, with none lost.
    const int count = MeasurementTable::MaxPending + 5;
    for (int i = 0; i < count; ++i)
        table.AppendMeasurement(frame(i % 2, i, 0));
    table.CloseMeasurementTable();
    EXPECT_EQ(table.lostRecords(), 0);
    EXPECT_EQ(table.storedPerHead()[0] + table.storedPerHead()[1], count);
}
