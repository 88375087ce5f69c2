/*
 * Tests the export layer: how CSV cells are quoted and lines laid out, how job names are cleaned
 * into file-name parts, how paths are built from a measurement folder, job name and code, and how
 * ExportJobFiles and JobExportService write the files. The quick cases are tables of input and
 * expected text. The others write into temporary or specially mounted folders and check the
 * failure messages and the retry state of the service. Some hand the written files to python3's
 * csv module, pdfinfo, pdftotext or pdfimages. Service tests call produceReport and then
 * waitUntilDone before they read messages or outcome.
 */
#include "ExportFiles.h"

#include "CsvText.h"
#include "JobExport.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tintor
{
namespace
{

// One row of the quoting table: a label printed on failure, the cell text, and the exact text
// CsvCell must return.
struct CellCase {
    const char *name;
    QString text;
    QString written;
};

TEST(CsvTextTest, CellsAreWrittenByTheQuotingRules)
{
    // The "comma and CR LF" case expects the CR LF pair to become this single 0x0B character
    // inside the quotes. A line break without a comma is kept as it is inside quotes. A lone space
    // and non-ASCII letters stay unquoted, and an empty cell is written as two quote marks.
    const QString vt(QChar(0x0B));
    const CellCase cases[] = {
        { "plain", QStringLiteral("abc"), QStringLiteral("abc") },
        { "empty", QString(), QStringLiteral("\"\"") },
        { "comma", QStringLiteral("a,b"), QStringLiteral("\"a,b\"") },
        { "quote without comma", QStringLiteral("say \"hi\""), QStringLiteral("\"say \"\"hi\"\"\"") },
        { "quote and comma", QStringLiteral("\"a\",b"), QStringLiteral("\"\"\"a\"\",b\"") },
        { "comma and CR LF", QStringLiteral("a,b\r\nc"),
            QStringLiteral("\"a,b") + vt + QStringLiteral("c\"") },
        { "line break without comma", QStringLiteral("one\r\ntwo"), QStringLiteral("\"one\r\ntwo\"") },
        { "lone LF", QStringLiteral("one\ntwo"), QStringLiteral("\"one\ntwo\"") },
        { "lone CR", QStringLiteral("one\rtwo"), QStringLiteral("\"one\rtwo\"") },
        { "umlaut", QStringLiteral("Grün"), QStringLiteral("Grün") },
        { "space only", QStringLiteral(" "), QStringLiteral(" ") },
    };
    // Streaming the name makes a failure say which row broke.
    for (const CellCase &c : cases)
        EXPECT_EQ(CsvCell(c.text), c.written) << c.name;
}

TEST(CsvTextTest, LinesHaveElevenCellsAndEndWithCrLfInUtf8)
{
    // One row of 2 cells and one of 14. The first line is padded with 9 empty quoted cells to 11
    // cells, which is 10 commas. The second line must also have exactly CsvColumns - 1 commas, and
    // its cells hold no commas, so longer rows are cut to CsvColumns cells.
    const QByteArray file = CsvFileContent(
        { { QStringLiteral("1"), QStringLiteral("Grün") }, QStringList(14, QStringLiteral("x")) });
    // Each line ends in CR LF, so splitting on LF gives one piece per line plus an empty piece
    // after the last terminator, and every piece keeps its trailing CR.
    const QList<QByteArray> lines = file.split('\n');
    ASSERT_EQ(lines.size(), 3);
    // The line starts directly with "1", so no byte order mark comes before the data; "ü" is the
    // UTF-8 pair c3 bc.
    EXPECT_EQ(lines[0], QByteArray("1,Gr\xc3\xbcn,\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r"));
    EXPECT_EQ(lines[1].count(','), CsvColumns - 1);
    EXPECT_TRUE(lines[2].isEmpty());
}

struct NameCase {
    const char *name;
    QString text;
    QString safe;
};

TEST(ExportFilesTest, CharactersNotAllowedInFileNamesAreReplaced)
{
    const NameCase cases[] = {
        { "plain", QStringLiteral("Job 12"), QStringLiteral("Job 12") },
        { "separators", QStringLiteral("a/b\\c"), QStringLiteral("a_b_c") },
        { "reserved", QStringLiteral("x:*?\"<>|y"), QStringLiteral("x_______y") },
        { "control", QStringLiteral("a\tb\nc"), QStringLiteral("a_b_c") },
        { "dots and spaces at the ends", QStringLiteral(" ..job. "), QStringLiteral("___job__") },
        { "parent folder", QStringLiteral(".."), QStringLiteral("__") },
        { "umlaut kept", QStringLiteral("Müller"), QStringLiteral("Müller") },
        { "empty", QString(), QString() },
    };
    for (const NameCase &c : cases)
        EXPECT_EQ(SafeFileNamePart(c.text), c.safe) << c.name;
}

TEST(ExportFilesTest, PathsFollowTheJobNameAndCode)
{
    // The CSV file sits in <folder>/CSV and is named by the code alone. The PDF and JSON files sit
    // in <folder>/PDF as "<name>_<code>". The trailing slash of the folder is not doubled, and
    // renamed stays false when neither part was changed.
    const ExportPaths plain
        = JobExportPaths(QStringLiteral("/m/Meas/"), QStringLiteral("Job"), QStringLiteral("261213_101500"));
    EXPECT_EQ(plain.csvFile, QStringLiteral("/m/Meas/CSV/261213_101500.csv"));
    EXPECT_EQ(plain.pdfFile, QStringLiteral("/m/Meas/PDF/Job_261213_101500.pdf"));
    EXPECT_EQ(plain.jsonFile, QStringLiteral("/m/Meas/PDF/Job_261213_101500.json"));
    EXPECT_FALSE(plain.renamed);
    // "../a" becomes "___a" (two dots plus the slash) and "c/d" becomes "c_d", which gives
    // "___a_c_d.pdf". Since a part changed, renamed is true.
    const ExportPaths odd
        = JobExportPaths(QStringLiteral("/m/Meas"), QStringLiteral("../a"), QStringLiteral("c/d"));
    EXPECT_EQ(odd.csvFile, QStringLiteral("/m/Meas/CSV/c_d.csv"));
    EXPECT_EQ(odd.pdfFile, QStringLiteral("/m/Meas/PDF/___a_c_d.pdf"));
    EXPECT_TRUE(odd.renamed);
}

TEST(ExportFilesTest, MissingFolderIsNamedWithItsReason)
{
    // WriteExportFile does not create the missing folder: it fails and puts the folder, in native
    // separators, and the reason into the message.
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/gone");
    QString message;
    EXPECT_FALSE(WriteExportFile(folder + QStringLiteral("/a.csv"), "x", &message));
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(folder))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("does not exist"))) << message.toStdString();
}

// A one-event log whose event text holds a comma, so its CSV cell must be quoted. Its name and
// code give the file names checked by the tests.
JobLogData smallLog()
{
    JobLogData data;
    data.jobName = QStringLiteral("Job");
    data.jobCode = QStringLiteral("261213_101500");
    data.events.header
        = { QStringLiteral("No."), QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("Event") };
    data.events.rows = { { QStringLiteral("1"), QStringLiteral("2026-12-13"), QStringLiteral("10:15:00"),
        QStringLiteral("Stop, by operator") } };
    return data;
}

TEST(ExportFilesTest, ReadOnlyFolderKeepsTheDataForARetry)
{
    // The test runs twice. In the parent, mountedFolder() is empty: it makes the CSV and PDF
    // subfolders and reruns this same test in a mount namespace. There the shell command
    // bind-mounts the temporary folder ($1) onto itself and remounts it read-only. The parent
    // passes when the child exits with 0, and it skips when the helper gives a reason.
    QTemporaryDir place;
    if (test::mountedFolder().isEmpty()) {
        QDir(place.path()).mkpath(QStringLiteral("CSV"));
        QDir(place.path()).mkpath(QStringLiteral("PDF"));
        const auto run = test::runCurrentTestInMountNamespace(
            QStringLiteral("mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\""), place.path());
        if (!run.skipReason.isEmpty())
            GTEST_SKIP() << run.skipReason.toStdString();
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        return;
    }
    const QString meas = test::mountedFolder();
    JobExportService service([meas] { return meas; });
    QStringList messages;
    QObject::connect(&service, &JobExportService::failed, [&](const QString &m) { messages << m; });
    // The two flags are exportFiles and preview, as JobReportSink names them.
    service.produceReport(smallLog(), true, false);
    service.waitUntilDone();
    // Both files fail, the PDF first and then the CSV, each message naming its own subfolder.
    // Afterwards canRetry() is still true, so the data is kept for another attempt.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].contains(QDir::toNativeSeparators(meas + QStringLiteral("/PDF"))));
    EXPECT_TRUE(messages[0].contains(QStringLiteral("read-only"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[1].contains(QDir::toNativeSeparators(meas + QStringLiteral("/CSV"))));
    EXPECT_TRUE(service.canRetry());
}

TEST(ExportFilesTest, FullDiskIsReportedAndTheRetryWritesOnceThereIsRoom)
{
    // This follows the same two-pass pattern: an empty result means this process was the parent
    // and the child has already run.
    const QString folder = test::smallFileSystem();
    if (folder.isEmpty())
        return; // ran in a child on the small file system
    QDir(folder).mkpath(QStringLiteral("CSV"));
    QDir(folder).mkpath(QStringLiteral("PDF"));
    const QString fillerPath = folder + QStringLiteral("/filler");
    {
        QFile filler(fillerPath);
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(64 * 1024, 'x');
        // Writing stops at the first short write or failed flush, that is, when the file system is
        // full. The inner block closes the file before the export starts.
        while (filler.write(block) == block.size() && filler.flush()) { }
    }
    JobExportService service([folder] { return folder; });
    QStringList messages;
    QObject::connect(&service, &JobExportService::failed, [&](const QString &m) { messages << m; });
    service.produceReport(smallLog(), true, false);
    service.waitUntilDone();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.join(QLatin1Char('\n')).contains(QStringLiteral("full")))
        << messages.join('\n').toStdString();
    EXPECT_FALSE(service.lastOutcome().ok());
    // After the failure the data is kept for a retry. Once the filler is removed, retry() writes
    // both files with no messages and then drops the kept data, so canRetry() turns false.
    ASSERT_TRUE(service.canRetry());
    ASSERT_TRUE(QFile::remove(fillerPath));
    messages.clear();
    ASSERT_TRUE(service.retry());
    service.waitUntilDone();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_TRUE(service.lastOutcome().ok());
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/CSV/261213_101500.csv")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/PDF/Job_261213_101500.pdf")));
    EXPECT_FALSE(service.canRetry());
}

TEST(ExportFilesTest, ForbiddenCharactersInTheNameAreReplacedAndSaid)
{
    QTemporaryDir dir;
    JobLogData data = smallLog();
    data.jobName = QStringLiteral("A/B: test");
    // "A/B: test" becomes "A_B_ test" (slash and colon replaced, space kept). The export still
    // counts as ok, and the renaming is reported as its single problem.
    const ExportOutcome out = ExportJobFiles(data, dir.path(), QString());
    EXPECT_TRUE(out.ok());
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/PDF/A_B_ test_261213_101500.pdf")));
    ASSERT_EQ(out.problems.size(), 1);
    EXPECT_TRUE(out.problems[0].contains(QStringLiteral("replaced")));
}

TEST(ExportFilesTest, CsvParsesWithPythonsCsvModule)
{
    QTemporaryDir dir;
    JobLogData data = smallLog();
    // A CR LF inside a cell without a comma, and a cell with quote marks, must both read back
    // unchanged through a standard CSV reader.
    data.events.rows.append({ QStringLiteral("2"), QStringLiteral("2026-12-13"), QStringLiteral("10:16:00"),
        QStringLiteral("line one\r\nline two") });
    data.events.rows.append({ QStringLiteral("3"), QStringLiteral("2026-12-13"), QStringLiteral("10:17:00"),
        QStringLiteral("say \"hi\"") });
    const ExportOutcome out = ExportJobFiles(data, dir.path(), QString());
    ASSERT_TRUE(out.csvWritten);
    QProcess python;
    python.start(QStringLiteral("python3"),
        { QStringLiteral("-c"),
            QStringLiteral(
                "import csv,sys\n"
                "rows=list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8')))\n"
                "print(len(rows)); print(rows[2][3]==\"line one\\r\\nline two\"); print(rows[3][3])"),
            out.paths.csvFile });
    ASSERT_TRUE(python.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'));
    // When python3 is missing or fails, stdout has fewer lines and stderr is shown.
    ASSERT_GE(lines.size(), 3) << python.readAllStandardError().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("4"));
    EXPECT_EQ(lines[1], QStringLiteral("True"));
    EXPECT_EQ(lines[2], QStringLiteral("say \"hi\""));
}

// A long job's alarm list runs over hundreds of pages: every page is in the file, numbered, and the
// last alarm is on the last page.
TEST(ExportFilesTest, ReportOfTwoHundredPagesIsWhole)
{
    QTemporaryDir dir;
    JobLogData data = smallLog();
    data.alarms.header = { QStringLiteral("No."), QStringLiteral("Date"), QStringLiteral("Time"),
        QStringLiteral("Level"), QStringLiteral("Alarm") };
    // 13000 alarm rows; the Level column cycles through 10 to 17 by i % 8.
    for (int i = 1; i <= 13000; ++i)
        data.alarms.rows.append(
            { QString::number(i), QStringLiteral("2026-12-13"), QStringLiteral("10:15:00"),
                QString::number(10 + i % 8), QStringLiteral("Unit %1 out of alarm").arg(i) });
    const ExportOutcome out = ExportJobFiles(data, dir.path(), QStringLiteral("2026-12-13 14:00"));
    ASSERT_TRUE(out.ok()) << out.problems.join('\n').toStdString();
    ASSERT_GE(out.pages, 200);
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), { out.paths.pdfFile });
    ASSERT_TRUE(info.waitForFinished(60000));
    // The page count pdfinfo reads from the file must equal the count the export reported.
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(out.pages))));
    QProcess text;
    const QString last = QString::number(out.pages);
    // -f and -l limit the text to the last page, and "-" writes it to stdout; the newest alarm
    // must be there.
    text.start(QStringLiteral("pdftotext"),
        { QStringLiteral("-f"), last, QStringLiteral("-l"), last, QStringLiteral("-layout"),
            out.paths.pdfFile, QStringLiteral("-") });
    ASSERT_TRUE(text.waitForFinished(60000));
    EXPECT_TRUE(
        QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("Unit 13000 out of alarm")));
}

// The customer's logo, when one was uploaded, is the one picture in the report.
TEST(ExportFilesTest, ReportCarriesTheLogoWhenOneWasUploaded)
{
    // Each call exports into its own temporary folder, which is removed when the lambda returns,
    // after pdfimages has listed the pictures. Each picture is collected as "widthxheight", and
    // lines of four cells or fewer, such as the trailing empty one, are skipped.
    const auto pictures = [](const JobLogData &data) {
        QTemporaryDir dir;
        const ExportOutcome out = ExportJobFiles(data, dir.path(), QStringLiteral("2026-12-13 14:00"));
        QProcess list;
        list.start(QStringLiteral("pdfimages"), { QStringLiteral("-list"), out.paths.pdfFile });
        list.waitForFinished(60000);
        // two header lines, then one line per picture: page, num, type, width, height, ...
        QStringList sizes;
        const QStringList lines = QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'));
        for (const QString &line : lines.mid(2)) {
            const QStringList cells = line.simplified().split(QLatin1Char(' '));
            if (cells.size() > 4)
                sizes << cells[3] + QLatin1Char('x') + cells[4];
        }
        return sizes;
    };
    JobLogData data = smallLog();
    EXPECT_TRUE(pictures(data).isEmpty());
    data.logo = QImage(240, 130, QImage::Format_RGB32);
    data.logo.fill(Qt::red);
    // With no logo the report holds no picture at all. A 240 by 130 logo comes back as the only
    // picture, stored at that pixel size.
    EXPECT_EQ(pictures(data), QStringList { QStringLiteral("240x130") });
}

} // namespace
} // namespace tintor
