// The operator program itself, started as an operator starts it, on a virtual X display.
#include "TestSupport.h"
#include "tests/common/VirtualDisplay.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

using tintor::test::VirtualDisplay;

namespace
{

// Tintor on the display with its own program folder.
void startProgram(QProcess &program, const VirtualDisplay &display, const QString &home,
    const QStringList &arguments = {}, const QStringList &environment = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.name());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("TINTOR_HOME"), home);
    env.remove(QStringLiteral("QT_FONT_DPI"));
    for (const QString &entry : environment)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(tintor::test::binFile(QStringLiteral("Tintor")), arguments);
}

QString errorLog(const QString &home)
{
    QFile log(QDir(home).filePath(QStringLiteral("LOG/Errlog.txt")));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

bool waitFor(const std::function<bool()> &condition, int milliseconds = 30000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    return true;
}

} // namespace

// The display check reads the desktop's own dots per inch (Qt scales the program to it) and the
// screen's device pixels.
TEST(ProgramStart, DisplayCheckOnARealDesktop)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xrdb")).isEmpty())
        GTEST_SKIP() << "xrdb (x11-xserver-utils) is not installed";
    const struct {
        const char *label;
        QSize size;
        const char *xftDpi; // X resource, or nothing
        const char *fontDpi; // QT_FONT_DPI, or nothing
        bool wrongDpi, wrongSize;
    } cases[] = {
        { "96 dpi at 1024 x 768", { 1024, 768 }, nullptr, nullptr, false, false },
        { "Xft.dpi 120 at 1024 x 768", { 1024, 768 }, "120", nullptr, true, false },
        { "QT_FONT_DPI 120 at 1024 x 768", { 1024, 768 }, nullptr, "120", true, false },
        { "96 dpi at 800 x 600", { 800, 600 }, nullptr, nullptr, false, true },
        { "Xft.dpi 120 at 800 x 600", { 800, 600 }, "120", nullptr, true, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        VirtualDisplay display(c.size, 96);
        if (!display.problem().isEmpty())
            GTEST_SKIP() << display.problem().toStdString();
        if (c.xftDpi) {
            ASSERT_EQ(display.run(QStringLiteral("xrdb"), { QStringLiteral("-merge") },
                          QByteArray("Xft.dpi: ") + c.xftDpi + "\n"),
                0);
        }
        QTemporaryDir home;
        QProcess program;
        QStringList environment { QStringLiteral("TINTOR_QUIT_AFTER=2") };
        if (c.fontDpi)
            environment << QStringLiteral("QT_FONT_DPI=") + QLatin1String(c.fontDpi);
        startProgram(program, display, home.path(), { QStringLiteral("--set"), QStringLiteral("Mkcount=2") },
            environment);
        ASSERT_TRUE(program.waitForFinished(60000)) << "the program did not end";
        const QString log = errorLog(home.path());
        EXPECT_EQ(log.contains(QStringLiteral("Error 13.1 Wrong DPI Settings")), c.wrongDpi)
            << log.toStdString();
        EXPECT_EQ(log.contains(QStringLiteral("Error 13.2 Screen Resolution")), c.wrongSize)
            << log.toStdString();
    }
}

// While the first copy shows the first-start notice, a second start of the same program folder
// (from another temporary folder) ends at once and the first copy's main window stays hidden; a
// copy of another program folder runs beside it.
TEST(ProgramStart, SecondStartDuringTheFirstStartNotice)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    VirtualDisplay display({ 1024, 768 }, 96);
    if (!display.problem().isEmpty())
        GTEST_SKIP() << display.problem().toStdString();
    QTemporaryDir home, otherHome, otherTemp;
    QProcess first;
    startProgram(first, display, home.path());
    ASSERT_TRUE(first.waitForStarted(10000));
    // the first-start notice is up (no head count configured yet)
    ASSERT_TRUE(waitFor([&] { return display.windowShown(QStringLiteral("Tintor")); }))
        << first.readAll().toStdString();
    ASSERT_FALSE(display.windowShown(QStringLiteral("Nexoscan")));

    QProcess second;
    startProgram(second, display, home.path(), {}, { QStringLiteral("TMPDIR=") + otherTemp.path() });
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    // the first copy has had time to answer the request
    QThread::msleep(1500);
    EXPECT_FALSE(display.windowShown(QStringLiteral("Nexoscan")));
    EXPECT_TRUE(display.windowShown(QStringLiteral("Tintor")));
    EXPECT_EQ(first.state(), QProcess::Running);

    QProcess other;
    startProgram(other, display, otherHome.path());
    EXPECT_FALSE(other.waitForFinished(3000)) << "a copy of another program folder runs";
    other.kill();
    other.waitForFinished(5000);
    first.kill();
    first.waitForFinished(5000);
}

namespace
{

// Tintor without a screen (offscreen platform), ended by itself after two seconds.
QString runWithoutScreen(const QString &home, const QStringList &arguments, int *exitCode = nullptr)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TINTOR_HOME"), home);
    env.insert(QStringLiteral("TINTOR_QUIT_AFTER"), QStringLiteral("2"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(tintor::test::binFile(QStringLiteral("Tintor")), arguments);
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished(5000);
    }
    if (exitCode)
        *exitCode = program.exitCode();
    return QString::fromLocal8Bit(program.readAll());
}

} // namespace

// A job table that cannot be opened is no missing database: the failure goes to the error box
// (and, raised before the box exists, to standard error at once).
TEST(ProgramStart, DatabaseSetUpFailureReachesTheErrorBox)
{
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("Data"));
    {
        QFile broken(home.filePath(QStringLiteral("Data/Job.DB")));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a table at all, not a table at all");
    }
    const QString output
        = runWithoutScreen(home.path(), { QStringLiteral("--set"), QStringLiteral("Mkcount=2") });
    const QString failure
        = QStringLiteral("Cannot open the table ") + home.filePath(QStringLiteral("Data/Job.DB"));
    EXPECT_TRUE(output.contains(failure)) << output.toStdString();
    EXPECT_TRUE(errorLog(home.path()).contains(failure));
}

// A data folder on a read-only mount: reported with the folder and the reason, its setting kept,
// no database made in its place.
TEST(ProgramStart, ReadOnlyDataFolderKeepsItsSetting)
{
    QTemporaryDir home, data;
    {
        QFile job(data.filePath(QStringLiteral("Job.DB")));
        ASSERT_TRUE(job.open(QIODevice::WriteOnly));
    }
    const QString folder = data.path() + QStringLiteral("/");
    const auto run = tintor::test::runInMountNamespace(
        QStringLiteral("(mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\") || exit %1\n"
                       "exec \"$2\" --set \"Nexodata=$1/\" --set Mkcount=2")
            .arg(tintor::test::NamespaceSetupFailed),
        { data.path(), tintor::test::binFile(QStringLiteral("Tintor")) },
        { QStringLiteral("QT_QPA_PLATFORM=offscreen"), QStringLiteral("TINTOR_HOME=") + home.path(),
            QStringLiteral("TINTOR_QUIT_AFTER=2") });
    if (!run.skipReason.isEmpty())
        GTEST_SKIP() << run.skipReason.toStdString();
    const QString log = errorLog(home.path());
    EXPECT_TRUE(log.contains(QStringLiteral("The data folder ") + folder
        + QStringLiteral(" cannot be used: Read-only file system")))
        << log.toStdString() << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(folder)) << run.output.toStdString();
    QFile settings(QDir(home.path()).filePath(QStringLiteral("config/HKEY_LOCAL_MACHINE.json")));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(settings.readAll()).contains(folder)) << "the folder setting is kept";
    EXPECT_FALSE(QFileInfo::exists(QDir(home.path()).filePath(QStringLiteral("Data"))));
}
