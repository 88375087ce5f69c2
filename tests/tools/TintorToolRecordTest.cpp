// "tintor-tool record" against the head emulator on a pseudo-terminal.
#include "FileRegistryStore.h"
#include "ProgramFolder.h"
#include "ProgramLogs.h"
#include "Settings.h"
#include "TTinDataDm.h"
#include "TestSupport.h"
#include "tests/common/TestContext.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tintor;

namespace
{

// Each test gets a temporary home. SetUp creates the database there and defines strip 7 with two
// triggers. The helpers start the head emulator on linkPath() and run "tintor-tool record" against
// it.
class TintorToolRecordTest : public ::testing::Test
{
protected:
    test::TempHome home;

    void SetUp() override
    {
        QDir().mkpath(logFolder());
        test::TestContext context;
        TTinDataDm dm(context);
        ASSERT_TRUE(dm.create()) << dm.lastError().toStdString();
        QSqlQuery q(dm.db());
        // strip 7: trigger 1 with 3 patches, then trigger 2 with 2 patches
        ASSERT_TRUE(q.exec("insert into Trigdef values (1, 3, 100, 0, 0, 0, 0, 500, 0, 1)"));
        ASSERT_TRUE(q.exec("insert into Trigdef values (2, 2, 200, 0, 0, 0, 0, 500, 0, 1)"));
        ASSERT_TRUE(q.exec("insert into Strip values (7, 'Front', 1, 2, NULL, NULL, NULL, 1)"));
        // Assigning an empty query releases the one bound to dm.db(), so no query still uses the
        // connection when dm is destroyed at the end of SetUp.
        q = QSqlQuery();
    }

    bool startEmulator(QProcess &emulator)
    {
        emulator.start(test::binFile("tintor-headsim"),
            { "--heads", "2", "--speed", "50", "--repeat-length", "1000", "--link", linkPath(), "--trace" });
        // The emulator counts as ready once it has started and printed a first non-empty line on
        // standard output. readLine consumes that line, so the tests later read only its trace,
        // which goes to standard error.
        if (!emulator.waitForStarted(10000) || !emulator.waitForReadyRead(10000))
            return false;
        return !emulator.readLine().trimmed().isEmpty();
    }

    // The same path is given to the emulator as --link and to the tool as --port, so the tool
    // reaches the emulated heads through it.
    QString linkPath() const { return home.file("heads"); }

    // Starts the tool recording strip 7 for the job, for the given seconds; the test waits for it.
    void startRecording(QProcess &tool, const QString &job, int seconds)
    {
        // The tool is only started here. The caller acts on the emulator while the recording runs,
        // then waits with waitForFinished.
        tool.start(test::binFile("tintor-tool"),
            { "record", "--port", linkPath(), "--job", job, "--strip", "7", "--seconds",
                QString::number(seconds) });
    }

    // Runs the tool; returns its exit code with standard output and error.
    int record(const QStringList &arguments, QString &out, QString &err)
    {
        QProcess tool;
        tool.start(test::binFile("tintor-tool"), QStringList { "record" } + arguments);
        // A tool still running after 60 s gives -1, which differs from every exit code these tests
        // expect (0 to 4).
        if (!tool.waitForFinished(60000))
            return -1;
        out = QString::fromLocal8Bit(tool.readAllStandardOutput());
        err = QString::fromLocal8Bit(tool.readAllStandardError());
        return tool.exitCode();
    }

    // perHead counts rows by the MK column, where head 1 is position 0. minPatch and maxPatch
    // start at 99 and -1 so any real patch replaces them. maxWebPosition is the largest BogenNr.
    struct TableCounts {
        std::map<int, int> perHead;
        int minPatch = 99, maxPatch = -1;
        int maxWebPosition = 0;
    };
    static TableCounts readTable(const QString &path)
    {
        TableCounts c;
        {
            // A named connection "recorded" is used here. The inner block destroys db and q before
            // removeDatabase, which must not run while a copy of the connection is still alive.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "recorded");
            db.setDatabaseName(path);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            // The table is named after the file's base name, e.g. "261213_010203.DB" gives the
            // table "261213_010203". The name is quoted because it starts with a digit.
            EXPECT_TRUE(q.exec("select MK, FeldNr, BogenNr, Black, datetime from \""
                + QFileInfo(path).completeBaseName() + "\""));
            while (q.next()) {
                ++c.perHead[q.value(0).toInt()];
                c.minPatch = std::min(c.minPatch, q.value(1).toInt());
                c.maxPatch = std::max(c.maxPatch, q.value(1).toInt());
                c.maxWebPosition = std::max(c.maxWebPosition, q.value(2).toInt());
                EXPECT_TRUE(q.value(4).toDateTime().isValid());
            }
        }
        QSqlDatabase::removeDatabase("recorded");
        return c;
    }
};

} // namespace

TEST_F(TintorToolRecordTest, RecordsEveryHeadIntoTheJobsTableAndKeepsOnlyTheLastRun)
{
    QProcess emulator;
    ASSERT_TRUE(startEmulator(emulator));
    const QStringList arguments { "--port", linkPath(), "--job", "261213 010203", "--strip", "7", "--seconds",
        "2" };
    QString out, err;
    ASSERT_EQ(record(arguments, out, err), 0) << err.toStdString();
    // The job "261213 010203" is stored with its space turned into an underscore, as a .DB file in
    // the Meas folder of the program folder.
    const QString path = QDir(programFolder() + "Meas").filePath("261213_010203.DB");
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << out.toStdString();
    EXPECT_EQ(lines[0], "table: " + path);
    TableCounts first = readTable(path);
    // perHead[0] uses operator[], so a head with no rows reads as 0 instead of failing. The
    // reported counts must equal the rows actually in the table.
    EXPECT_EQ(lines[1], QStringLiteral("head 1: %1 records").arg(first.perHead[0]));
    EXPECT_EQ(lines[2], QStringLiteral("head 2: %1 records").arg(first.perHead[1]));
    EXPECT_GT(first.perHead[0], 0);
    EXPECT_GT(first.perHead[1], 0);
    // both triggers of the strip were armed: patches 0..2, then 3..4 after the trigger offset
    EXPECT_EQ(first.minPatch, 0);
    EXPECT_EQ(first.maxPatch, 4);
    EXPECT_GT(first.maxWebPosition, 0);

    // the heads were stopped at the end
    emulator.waitForReadyRead(2000);
    const QByteArray trace = emulator.readAllStandardError();
    EXPECT_TRUE(trace.contains("CMD arm 0 1")) << trace.toStdString();
    EXPECT_TRUE(trace.contains("CMD arm 1 0"));

    // a second run of the same job starts from an empty table
    ASSERT_EQ(record({ "--port", linkPath(), "--job", "261213 010203", "--strip", "7", "--seconds", "1" },
                  out, err),
        0);
    // The second table is counted after the second run. The tool's reported count for head 1 can
    // only match if the first run's rows are gone.
    TableCounts second = readTable(path);
    EXPECT_EQ(out.split('\n', Qt::SkipEmptyParts).value(1),
        QStringLiteral("head 1: %1 records").arg(second.perHead[0]));
    emulator.kill();
    emulator.waitForFinished(5000);
}

TEST_F(TintorToolRecordTest, BadArgumentsAndMissingStripOrPortAreRefused)
{
    QString out, err;
    // These cases map to exit codes as follows. A missing --strip and --seconds, or a non-numeric
    // strip, is a usage error (2). A strip missing from the database (8) or a port with nothing
    // behind it is a failure (1), and its message names the cause.
    EXPECT_EQ(record({ "--port", linkPath(), "--job", "x" }, out, err), 2);
    EXPECT_EQ(record({ "--port", linkPath(), "--job", "x", "--strip", "a", "--seconds", "1" }, out, err), 2);
    EXPECT_EQ(record({ "--port", linkPath(), "--job", "x", "--strip", "8", "--seconds", "1" }, out, err), 1);
    EXPECT_TRUE(err.contains("strip 8")) << err.toStdString();
    EXPECT_EQ(
        record({ "--port", home.file("none"), "--job", "x", "--strip", "7", "--seconds", "1" }, out, err), 1);
    EXPECT_TRUE(err.contains("no device")) << err.toStdString();
}

namespace
{

// Waits until the emulator's trace holds the text; returns all trace read so far.
QByteArray waitForTrace(QProcess &emulator, const QByteArray &text, int milliseconds = 20000)
{
    // Reads the trace in 100 ms waits until the text appears or the deadline passes. On timeout
    // the trace comes back without the text, so the callers check contains themselves.
    QByteArray trace;
    QDeadlineTimer deadline(milliseconds);
    while (!trace.contains(text) && !deadline.hasExpired()) {
        emulator.waitForReadyRead(100);
        trace += emulator.readAllStandardError();
    }
    return trace;
}

} // namespace

// Every head position whose frames were recorded is counted, configured or not.
TEST_F(TintorToolRecordTest, HeadsAtUnconfiguredPositionsAreCounted)
{
    FileRegistryStore store;
    // Only one head is configured. The emulator runs one head, which is then moved to position 2
    // while the recording runs.
    ASSERT_TRUE(Settings(store).setText(QStringLiteral("Mkcount"), QStringLiteral("1")));
    QProcess emulator;
    emulator.start(test::binFile("tintor-headsim"),
        { "--heads", "1", "--speed", "50", "--repeat-length", "1000", "--link", linkPath(), "--trace" });
    ASSERT_TRUE(emulator.waitForStarted(10000) && emulator.waitForReadyRead(10000));
    emulator.readLine();
    QProcess tool;
    startRecording(tool, "moved", 3);
    // Waiting for the arm command makes sure the tool has set up the head before it is moved.
    ASSERT_TRUE(waitForTrace(emulator, "CMD arm 0 0").contains("CMD arm 0 0"));
    emulator.write("misplace 0 2\n"); // the head now answers as position 2 (head 3)
    ASSERT_TRUE(emulator.waitForBytesWritten(5000));
    ASSERT_TRUE(tool.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(tool.readAllStandardOutput());
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << out.toStdString();
    const TableCounts counts = readTable(QDir(programFolder() + "Meas").filePath("moved.DB"));
    // Head 1 still gets its line, with 0 records if none were stored. The moved head is reported
    // as "head 3", because position 2 counts from head 1 at position 0.
    EXPECT_EQ(lines[1],
        QStringLiteral("head 1: %1 records").arg(counts.perHead.count(0) ? counts.perHead.at(0) : 0));
    ASSERT_TRUE(counts.perHead.count(2));
    EXPECT_GT(counts.perHead.at(2), 0);
    EXPECT_EQ(lines[2], QStringLiteral("head 3: %1 records").arg(counts.perHead.at(2)));
    EXPECT_EQ(tool.exitCode(), 0);
    emulator.kill();
    emulator.waitForFinished(5000);
}

TEST_F(TintorToolRecordTest, LinkLostDuringTheRecordingIsReported)
{
    QProcess emulator;
    ASSERT_TRUE(startEmulator(emulator));
    QProcess tool;
    startRecording(tool, "lost", 3);
    // The emulator is killed only after this arm command has been seen, so the link is lost during
    // the recording and not before it. Exit code 4 marks that case.
    ASSERT_TRUE(waitForTrace(emulator, "CMD arm 1 0").contains("CMD arm 1 0"));
    emulator.kill();
    emulator.waitForFinished(5000);
    ASSERT_TRUE(tool.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(tool.readAllStandardError());
    EXPECT_EQ(tool.exitCode(), 4) << err.toStdString();
    EXPECT_TRUE(err.contains("the head link was lost during the recording")) << err.toStdString();
}

// The measurement folder fills up during the recording: the tool says what the table holds and
// that records were lost.
TEST_F(TintorToolRecordTest, FullMeasurementFolderIsReportedWithItsOwnStatus)
{
    const QString folder = test::smallFileSystem();
    if (folder.isEmpty())
        return; // ran in a child on the small file system
    FileRegistryStore store;
    ASSERT_TRUE(Settings(store).setNexomeas(folder + "/"));
    QProcess emulator;
    ASSERT_TRUE(startEmulator(emulator));
    QProcess tool;
    startRecording(tool, "full", 2);
    ASSERT_TRUE(waitForTrace(emulator, "CMD arm 1 0").contains("CMD arm 1 0"));
    {
        // Writes 4 KiB blocks until a write or flush comes up short, which leaves the small file
        // system full while the tool is still recording.
        QFile filler(folder + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) { }
    }
    ASSERT_TRUE(tool.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(tool.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(tool.readAllStandardError());
    // Exit code 3 marks records that could not be written. Standard error must also say that the
    // unwritten records were kept for the next flush.
    EXPECT_EQ(tool.exitCode(), 3) << err.toStdString();
    EXPECT_TRUE(err.contains("records could not be written")) << err.toStdString();
    EXPECT_TRUE(err.contains("records not written, kept for the next flush")) << err.toStdString();
    QFile::remove(folder + "/filler");
    // Even after the lost records, the per-head counts the tool printed must match the rows the
    // table actually holds.
    const TableCounts counts = readTable(folder + "/full.DB");
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << out.toStdString();
    EXPECT_EQ(lines[1],
        QStringLiteral("head 1: %1 records").arg(counts.perHead.count(0) ? counts.perHead.at(0) : 0));
    EXPECT_EQ(lines[2],
        QStringLiteral("head 2: %1 records").arg(counts.perHead.count(1) ? counts.perHead.at(1) : 0));
    emulator.kill();
    emulator.waitForFinished(5000);
}
