/*
 * Tests TLog, a numbered, time-stamped text log in the log folder, using a fixed clock and a
 * dialog sink that records messages. Each entry is written as number, tab, stamp, tab, text, and
 * reopening reads the existing lines and continues their numbering. With rotation set to N, going
 * past twice N lines moves the oldest N into the first free archive number under a header, and the
 * rest are renumbered from 1. The tests also cover hand-edited and code-page logs, missing or
 * unreadable files, links at the log or archive name, and how ProgramLogs sets up its logs.
 */
#include "TLog.h"

#include "OperatorDialogs.h"
#include "ProgramFolder.h"
#include "ProgramLogs.h"
#include "TestSupport.h"
#include "tests/common/RecordingDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace tintor;

namespace
{

// Returns the same time on every call, so each stamp in a test is equal and can be built once with
// log.stamp.
class FixedClock final : public WallClock
{
public:
    QDateTime now() const override { return when; }
    QDateTime when { QDate(2026, 12, 11), QTime(14, 5, 33) };
};

// Reads the file as UTF-8 and splits it on \n, dropping the empty piece after the final newline; a
// file that cannot be opened gives an empty list.
QStringList fileLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// ASSERT_TRUE in this void helper only returns from the helper on failure; the test goes on.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

class TLogTest : public ::testing::Test
{
protected:
    // The log folder under the temporary home is made before each test; tests that need it missing
    // remove it themselves.
    void SetUp() override { QDir().mkpath(logFolder()); }

    TLog makeLog(const QString &name = QStringLiteral("Errlog"))
    {
        TLog log(name, display, clock);
        // The German locale fixes the stamp's day-first date order, which the prefix check relies
        // on.
        log.setLocale(QLocale(QLocale::German, QLocale::Germany));
        return log;
    }

    test::TempHome home;
    FixedClock clock;
    test::RecordingDialogs display { false };
};

} // namespace

TEST_F(TLogTest, EntriesAreNumberedAndStamped)
{
    TLog log = makeLog();
    ASSERT_TRUE(log.open());
    EXPECT_TRUE(QFile::exists(logFolder() + QStringLiteral("Errlog.txt")));
    ASSERT_TRUE(log.add(QStringLiteral("Error 13.1 Wrong DPI Settings")));
    ASSERT_TRUE(log.add(QStringLiteral("second")));
    // The stamp is produced by the log from the fixed time, so the test checks only its day-first
    // start and its time at the end.
    const QString stamp = log.stamp(clock.when);
    EXPECT_TRUE(stamp.startsWith(QStringLiteral("11.12.")));
    EXPECT_TRUE(stamp.endsWith(QStringLiteral(" 14:05:33")));
    const QStringList expected { QStringLiteral("1\t") + stamp
            + QStringLiteral("\tError 13.1 Wrong DPI Settings"),
        QStringLiteral("2\t") + stamp + QStringLiteral("\tsecond") };
    EXPECT_EQ(fileLines(log.filePath()), expected);

    // Reopening continues the numbering from the file.
    TLog again = makeLog();
    ASSERT_TRUE(again.open());
    ASSERT_TRUE(again.add(QStringLiteral("third")));
    EXPECT_EQ(fileLines(log.filePath()).last(), QStringLiteral("3\t") + stamp + QStringLiteral("\tthird"));
    // A run without errors shows no messages.
    EXPECT_TRUE(display.shown.isEmpty());
}

TEST_F(TLogTest, RotationMovesTheOldestLinesAtTwiceTheLimit)
{
    TLog log = makeLog();
    log.setRotation(3);
    ASSERT_TRUE(log.open());
    for (int i = 1; i <= 6; ++i)
        ASSERT_TRUE(log.add(QStringLiteral("e%1").arg(i)));
    EXPECT_EQ(log.lines().size(), 6);
    EXPECT_FALSE(QFile::exists(logFolder() + QStringLiteral("Errlog_old1.txt")));

    // The seventh entry goes past twice the limit of 3. e1 to e3 move to Errlog_old1.txt after a
    // header and a blank line, and e4 to e7 stay, renumbered 1 to 4.
    ASSERT_TRUE(log.add(QStringLiteral("e7")));
    const QString stamp = log.stamp(clock.when);
    const QStringList archive = fileLines(logFolder() + QStringLiteral("Errlog_old1.txt"));
    const QStringList expectedArchive { QStringLiteral("---- created the ") + stamp + QStringLiteral(" ----"),
        QString(), QStringLiteral("1\t") + stamp + QStringLiteral("\te1"),
        QStringLiteral("2\t") + stamp + QStringLiteral("\te2"),
        QStringLiteral("3\t") + stamp + QStringLiteral("\te3") };
    EXPECT_EQ(archive, expectedArchive);
    const QStringList remaining = fileLines(log.filePath());
    ASSERT_EQ(remaining.size(), 4);
    EXPECT_EQ(remaining.first(), QStringLiteral("1\t") + stamp + QStringLiteral("\te4"));
    EXPECT_EQ(remaining.last(), QStringLiteral("4\t") + stamp + QStringLiteral("\te7"));
    EXPECT_EQ(remaining, log.lines());
}

TEST_F(TLogTest, ArchiveNumberFillsTheFirstGap)
{
    struct Case {
        std::vector<int> present;
        int expected;
    };
    // Existing archives {1,2} give 3, {2} gives 1 and {1,3} gives 2: the lowest number without a
    // file is used. Existing archives keep their content.
    const Case cases[] = { { {}, 1 }, { { 1, 2 }, 3 }, { { 2 }, 1 }, { { 1, 3 }, 2 } };
    for (const Case &c : cases) {
        QDir(logFolder()).removeRecursively();
        QDir().mkpath(logFolder());
        for (int k : c.present)
            writeFile(logFolder() + QStringLiteral("Errlog_old%1.txt").arg(k), "x\n");
        TLog log = makeLog();
        ASSERT_TRUE(log.open());
        ASSERT_TRUE(log.add(QStringLiteral("a")));
        // archive(1) moves one line at once, without waiting for the rotation limit.
        ASSERT_TRUE(log.archive(1));
        EXPECT_TRUE(QFile::exists(logFolder() + QStringLiteral("Errlog_old%1.txt").arg(c.expected)))
            << c.expected;
        for (int k : c.present)
            EXPECT_EQ(
                fileLines(logFolder() + QStringLiteral("Errlog_old%1.txt").arg(k)), QStringList { "x" });
    }
}

TEST_F(TLogTest, HandEditedLinesWithoutTabGetNumbers)
{
    // Lines with a tab keep the text after their first tab; lines without one are taken whole. All
    // get new numbers, so "written by hand" becomes "2\twritten by hand", and the CR LF endings
    // are gone.
    writeFile(logFolder() + QStringLiteral("Errlog.txt"),
        "7\told entry\r\nwritten by hand\r\n9\tthird\r\nlast\r\n");
    TLog log = makeLog();
    ASSERT_TRUE(log.open());
    ASSERT_EQ(log.lines().size(), 4);
    ASSERT_TRUE(log.archive(2));
    const QStringList archive = fileLines(logFolder() + QStringLiteral("Errlog_old1.txt"));
    ASSERT_EQ(archive.size(), 4);
    EXPECT_EQ(archive[2], QStringLiteral("1\told entry"));
    EXPECT_EQ(archive[3], QStringLiteral("2\twritten by hand"));
    EXPECT_EQ(
        fileLines(log.filePath()), (QStringList { QStringLiteral("1\tthird"), QStringLiteral("2\tlast") }));
    // Renumbering again keeps the text as it is.
    ASSERT_TRUE(log.archive(0));
    EXPECT_EQ(
        fileLines(log.filePath()), (QStringList { QStringLiteral("1\tthird"), QStringLiteral("2\tlast") }));
}

TEST_F(TLogTest, LogsOfAnOlderInstallationKeepTheirText)
{
    struct Case {
        const char *label;
        QByteArray content; // as found on disk
    };
    // Whether the file is in the code page or in UTF-8, the old line and the new entry must both
    // read back as the same text after reopening.
    const Case cases[] = {
        { "code page, CR LF", "1\tFehler M\xfcller\r\n" },
        { "code page, LF", "1\tFehler M\xfcller\n" },
        { "UTF-8", "1\tFehler M\xc3\xbcller\n" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        writeFile(logFolder() + QStringLiteral("Errlog.txt"), c.content);
        TLog log = makeLog();
        ASSERT_TRUE(log.open());
        ASSERT_TRUE(log.add(QStringLiteral("neu \u00e4")));
        TLog reread = makeLog();
        ASSERT_TRUE(reread.open());
        ASSERT_EQ(reread.lines().size(), 2);
        EXPECT_EQ(reread.lines()[0], QStringLiteral("1\tFehler M\u00fcller"));
        EXPECT_TRUE(reread.lines()[1].endsWith(QStringLiteral("\tneu \u00e4")));
    }
}

TEST_F(TLogTest, MissingLogFolderShowsMessageAndGoesOn)
{
    QDir(logFolder()).removeRecursively();
    TLog log = makeLog();
    log.setRotation(2);
    // open fails with one message. Each later add fails too and shows a save message, but the
    // entry is kept in memory.
    EXPECT_FALSE(log.open());
    ASSERT_EQ(display.shown.size(), 1);
    EXPECT_EQ(
        display.shown[0], QStringLiteral("error: Could not create ") + log.filePath() + QStringLiteral("!"));
    EXPECT_FALSE(log.add(QStringLiteral("lost?")));
    EXPECT_EQ(display.shown.last(),
        QStringLiteral("error: Could not save ") + log.filePath() + QStringLiteral("!"));
    for (int i = 0; i < 5; ++i)
        log.add(QStringLiteral("more"));
    // The archive cannot be written either: nothing is dropped from memory.
    EXPECT_EQ(log.lines().size(), 6);
    // The archive step failed with its own save message, which is why all six lines stayed in
    // memory.
    EXPECT_TRUE(display.shown.contains(
        QStringLiteral("error: Could not save ") + logFolder() + QStringLiteral("Errlog_old1.txt!")));

    // Once the folder exists again the next entry writes everything.
    QDir().mkpath(logFolder());
    ASSERT_TRUE(log.add(QStringLiteral("back")));
    const QStringList onDisk = fileLines(log.filePath());
    EXPECT_EQ(onDisk, log.lines());
    // The archive left pending while the folder was missing is written on the first successful
    // save.
    EXPECT_TRUE(QFile::exists(logFolder() + QStringLiteral("Errlog_old1.txt")));
    EXPECT_EQ(onDisk.size(), 5); // seven lines, the oldest two archived
}

TEST_F(TLogTest, UnreadableLogIsAppendedToNotReplaced)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser";
    const QString path = logFolder() + QStringLiteral("Errlog.txt");
    writeFile(path, "1\told\n2\tolder\n");
    // Write-only: the old lines cannot be read, so the log appends instead of rewriting the file.
    // With rotation 1, no archive is made because the old lines are unknown.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
    TLog log = makeLog();
    log.setRotation(1);
    EXPECT_FALSE(log.open());
    EXPECT_EQ(display.shown.value(0), QStringLiteral("error: Could not open ") + path + QStringLiteral("!"));
    for (const char *text : { "a", "b", "c" })
        EXPECT_TRUE(log.add(QLatin1String(text)));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QStringList onDisk = fileLines(path);
    ASSERT_EQ(onDisk.size(), 5);
    EXPECT_EQ(onDisk[1], QStringLiteral("2\tolder"));
    EXPECT_TRUE(onDisk[4].endsWith(QStringLiteral("\tc")));
    EXPECT_FALSE(QFile::exists(logFolder() + QStringLiteral("Errlog_old1.txt")));
}

TEST_F(TLogTest, ProgramLogsUseTheLimitOfTenThousand)
{
    // ProgramLogs sets up the program's logs with rotation on and the shared line limit;
    // Connlog.txt already exists right after construction.
    ProgramLogs logs(display);
    TLog &err = logs.errlog();
    EXPECT_TRUE(err.rotationOn());
    EXPECT_EQ(err.lineLimit(), kProgramLogLineLimit);
    EXPECT_EQ(err.filePath(), logFolder() + QStringLiteral("Errlog.txt"));
    EXPECT_EQ(logs.connlog().filePath(), logFolder() + QStringLiteral("Connlog.txt"));
    EXPECT_TRUE(QFile::exists(logs.connlog().filePath()));
    logs.writeErrlog(QStringLiteral("Error 20.1 Save CSV x.csv"));
    EXPECT_EQ(fileLines(err.filePath()).size(), 1);
    logs.free();
}

TEST_F(TLogTest, LogNameHoldingALinkIsNeverWrittenThrough)
{
    const QString target = home.file(QStringLiteral("victim.txt"));
    writeFile(target, "precious\n");
    const QString path = logFolder() + QStringLiteral("Errlog.txt");
    // The log name is a link to another file in the home.
    ASSERT_TRUE(QFile::link(target, path));
    // an archive name that is a dangling link is skipped, not created through
    ASSERT_TRUE(
        QFile::link(home.file(QStringLiteral("made.txt")), logFolder() + QStringLiteral("Errlog_old1.txt")));
    TLog log = makeLog();
    log.setRotation(1);
    // open fails, every add fails, the target keeps its single line and the link stays a link.
    EXPECT_FALSE(log.open());
    EXPECT_EQ(display.shown.value(0), QStringLiteral("error: Could not open ") + path + QStringLiteral("!"));
    for (const char *text : { "a", "b", "c" })
        EXPECT_FALSE(log.add(QLatin1String(text)));
    EXPECT_EQ(fileLines(target), QStringList { QStringLiteral("precious") });
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("made.txt"))));
}
