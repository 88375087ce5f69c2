// The end-of-job export through the program as composed: the demo job runs on two emulated heads,
// "Stop" ends it, and the job's PDF report and CSV file appear in the measurement folder.
#include "ConsoleAssembly.h"
#include "DisplayCheck.h"
#include "JobBlocks.h"
#include "MeasurementModel.h"
#include "ProgramServices.h"
#include "Settings.h"
#include "TTinDataDm.h"
#include "TestSupport.h"
#include "TintorProgram.h"
#include "tests/common/GoodDisplay.h"
#include "tests/common/HeadEmulatorProcess.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tintor;
using namespace tintor::test;

namespace
{

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

// Readings per ink in the recorded measurement table (MK is the head, from 0).
std::map<int, qint64> tableRowsPerInk(const QString &path)
{
    std::map<int, qint64> rows;
    {
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("export-check"));
        db.setDatabaseName(path);
        if (db.open()) {
            const QString table = MeasurementTable::tableNameOf(path);
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SELECT MK, COUNT(*) FROM \"%1\" GROUP BY MK").arg(table)))
                while (query.next())
                    rows[query.value(0).toInt() + 1] = query.value(1).toLongLong();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("export-check"));
    return rows;
}

TEST(JobExportProgramTest, StopWritesTheJobsPdfAndCsv)
{
    TempHome home;
    ASSERT_EQ(QProcess::execute(binFile(QStringLiteral("tintor-tool")), { QStringLiteral("demo-data") }), 0);
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("heads"));
    HeadEmulatorProcess emulator;
    ASSERT_TRUE(emulator.start(link, { "--heads", "2" }, 30000));
    qputenv("TINTOR_HEAD_DEVICE", link.toLocal8Bit());

    ProgramServices services;
    services.context().settings().setSystem(false);
    // An uploaded customer logo goes into the report's title band.
    QImage logo(240, 130, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    const QString logoFile = dir.filePath(QStringLiteral("Imglogo.BMP"));
    ASSERT_TRUE(logo.save(logoFile, "BMP"));
    services.context().settings().setImglogo(logoFile);
    GoodDisplay display;
    TintorProgram program(services, QStringLiteral("Demo"), { &display });
    ASSERT_EQ(program.start(), StartupSequence::Outcome::RunLoop);
    ConsoleAssembly *console = program.console();
    ASSERT_NE(console, nullptr);
    ASSERT_TRUE(waitUntil([&] { return console->cycle().state().jobLoaded(); }, 10000));
    const QString jobName = console->job().name;
    const QString jobCode = console->job().code;

    console->cycle().btnOKClick();
    ASSERT_TRUE(console->cycle().state().recording);
    console->log().addEvent(QStringLiteral("Checked, by the test"));
    const auto readings = [&] {
        qint64 n = 0;
        for (const QStringList &row : console->log().measures().rows)
            n += row.value(6).toLongLong();
        return n;
    };
    ASSERT_TRUE(waitUntil([&] { return readings() >= 40; }, 60000)) << readings();
    // An alarm of the run reaches the log as the alarm list writes it.
    console->log().addAlarmRow(1, QDateTime::currentMSecsSinceEpoch(), 2, QStringLiteral("Test alarm, cyan"));
    const QString distance = console->cycle().display().distance;
    const qsizetype statisticsRows = console->log().measures().rows.size();
    qsizetype head1Rows = 0;
    for (const QStringList &row : console->log().measures().rows)
        head1Rows += row.value(1) == QLatin1String("1");
    // The export window is up while the export runs and gone when it has ended.
    bool windowShown = false;
    QObject::connect(&console->exports(), &JobExportService::started,
        [&] { windowShown = console->exportProgress().isVisible(); });
    console->cycle().StopJob();
    console->exports().waitUntilDone();
    EXPECT_TRUE(windowShown);
    EXPECT_FALSE(console->exportProgress().isVisible());
    qunsetenv("TINTOR_HEAD_DEVICE");

    const ExportOutcome &outcome = console->exports().lastOutcome();
    ASSERT_TRUE(outcome.ok()) << outcome.problems.join('\n').toStdString();
    const QString meas = services.context().settings().measFolder();
    EXPECT_EQ(outcome.paths.pdfFile, QDir::cleanPath(meas) + "/PDF/" + jobName + "_" + jobCode + ".pdf");
    ASSERT_TRUE(QFile::exists(outcome.paths.pdfFile));
    ASSERT_TRUE(QFile::exists(outcome.paths.csvFile));
    ASSERT_TRUE(QFile::exists(outcome.paths.jsonFile));

    const QString text
        = run(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), outcome.paths.pdfFile, "-" });
    EXPECT_TRUE(text.contains(jobName)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("dE2000")));
    EXPECT_TRUE(run(QStringLiteral("pdfimages"), { QStringLiteral("-list"), outcome.paths.pdfFile })
                    .contains(QRegularExpression(QStringLiteral("\\s240\\s+130\\s"))));
    EXPECT_TRUE(text.contains(QStringLiteral("Test alarm, cyan")));
    EXPECT_TRUE(text.contains(QStringLiteral("Checked, by the test")));
    // The printed distance of the run, not the console's reset to zero at "Stop".
    EXPECT_NE(distance, FormatDistance(0, DistanceUnit::Metre));
    EXPECT_TRUE(text.contains(QStringLiteral("Total web length: ") + distance)) << distance.toStdString();

    // The CSV parses with Python's csv module; its counts per ink are the table's rows per ink.
    const QString counts = run(QStringLiteral("python3"),
        { QStringLiteral("-c"),
            QStringLiteral("import csv,sys,collections\n"
                           "rows=list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8')))\n"
                           "c=collections.Counter()\n"
                           "for r in rows[1:]:\n"
                           "  if r[0]=='No.': break\n"
                           "  c[int(r[1])]+=int(r[6] or 0)\n"
                           "print(' '.join('%d:%d'%(k,c[k]) for k in sorted(c) if c[k]))"),
            outcome.paths.csvFile });
    const std::map<int, qint64> table = tableRowsPerInk(console->measurementTable().path());
    QStringList expected;
    for (const auto &[ink, n] : table)
        expected << QStringLiteral("%1:%2").arg(ink).arg(n);
    EXPECT_EQ(counts.trimmed().toStdString(), expected.join(QLatin1Char(' ')).toStdString());
    // The job's row keeps head 1's end-of-job statistics after its 64 field colours.
    QSqlQuery jobRow(QSqlDatabase::database(QLatin1String(dbname::Data), false));
    jobRow.prepare(QStringLiteral("select Stripecolor1 from Job where Code = ?"));
    jobRow.addBindValue(jobCode);
    ASSERT_TRUE(jobRow.exec() && jobRow.next());
    const QStringList stripecolor = JobBlocks::fromBlob(jobRow.value(0).toByteArray());
    ASSERT_EQ(stripecolor.size(), 64 + 1 + head1Rows);
    EXPECT_EQ(stripecolor[64], QStringLiteral("|%1|22|").arg(statisticsRows + 1));
    EXPECT_TRUE(stripecolor[65].startsWith(QLatin1String("|1|1|1|"))) << stripecolor[65].toStdString();
    EXPECT_EQ(stripecolor[65].count(QLatin1Char('|')), 23);

    // With TINTOR_SCREENSHOT_DIR set, the log screen of the ended job is saved there.
    const QString shots = qEnvironmentVariable("TINTOR_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        TFrmLog &screen = console->openLogScreen();
        screen.refresh();
        screen.grab().save(QDir(shots).filePath(QStringLiteral("log-screen.png")));
    }
    // Every ink's readings appear in the report.
    for (const QStringList &row : console->log().measures().rows)
        EXPECT_TRUE(text.contains(row.value(6))) << row.join(',').toStdString();
}

} // namespace
