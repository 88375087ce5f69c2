/*
 * Implements the helpers declared in TestSupport.h: a scoped TINTOR_HOME, paths to fixtures and
 * built programs, and runs of a shell script inside a private mount namespace. runInMountNamespace
 * first checks that unshare works at all, then runs the script with the extra environment and
 * turns setup failures into a skip reason. runCurrentTestInMountNamespace starts the test binary
 * again, filtered to the running test, and passes the folder through TINTOR_TEST_MOUNTED, which
 * mountedFolder reads back. smallFileSystem builds on this, so one test body runs twice: the
 * parent delegates and returns, and the child does the work.
 */
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace tintor::test
{

TempHome::TempHome()
{
    // The flag and the old value are taken before TINTOR_HOME is overwritten. The destructor can
    // then either put the old value back or unset a variable that was not there, so a test leaves
    // the environment as it found it.
    hadPrevious_ = qEnvironmentVariableIsSet("TINTOR_HOME");
    previous_ = qgetenv("TINTOR_HOME");
    qputenv("TINTOR_HOME", dir_.path().toLocal8Bit());
}

TempHome::~TempHome()
{
    if (hadPrevious_)
        qputenv("TINTOR_HOME", previous_);
    else
        qunsetenv("TINTOR_HOME");
}

QString dataFile(const QString &name)
{
    return QDir(QStringLiteral(TINTOR_TEST_DATA_DIR)).filePath(name);
}

QString binFile(const QString &name)
{
    return QDir(QStringLiteral(TINTOR_BIN_DIR)).filePath(name);
}

NamespaceRun runInMountNamespace(
    const QString &script, const QStringList &arguments, const QStringList &environment, int timeoutMs)
{
    NamespaceRun run;
    QProcess probe;
    // A throwaway `unshare -m true` decides whether this machine allows private mount namespaces
    // at all, so a missing capability becomes a skip rather than a failed test.
    probe.start(QStringLiteral("unshare"), { QStringLiteral("-m"), QStringLiteral("true") });
    if (!probe.waitForFinished(20000) || probe.exitStatus() != QProcess::NormalExit
        || probe.exitCode() != 0) {
        // errorString is added because when unshare cannot be started at all, standard error is
        // empty and only the process error explains it.
        run.skipReason = QStringLiteral("no private mount namespace here: ")
            + QString::fromLocal8Bit(probe.readAllStandardError()).trimmed() + probe.errorString();
        return run;
    }
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Each entry is NAME=VALUE, split at the first '='; everything after it is the value, so
    // "A=b=c" sets A to "b=c".
    for (const QString &entry : environment)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Private propagation keeps mounts made inside from reaching the host. The word after the
    // script becomes sh's $0, so `arguments` start at $1.
    QStringList args { QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"),
        QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("tintor-namespace") };
    args += arguments;
    process.start(QStringLiteral("unshare"), args);
    // On a timeout the child is killed and its output is kept with a marker. exitCode stays -1 and
    // skipReason stays empty, so the caller sees a failure, not a skip.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        run.output = QString::fromLocal8Bit(process.readAll());
        run.output += QStringLiteral("\n(timed out)");
        return run;
    }
    run.output = QString::fromLocal8Bit(process.readAll());
    // A crash or a kill gives -1, so it is never mistaken for a clean exit code.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (run.exitCode == NamespaceSetupFailed)
        run.skipReason = QStringLiteral("mounting is not allowed here: ") + run.output.trimmed();
    return run;
}

NamespaceRun runCurrentTestInMountNamespace(const QString &setup, const QString &folder)
{
    // Inside the child the test must run its own body instead of starting another child, so an
    // empty run is returned.
    if (!mountedFolder().isEmpty())
        return {};
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter
        = QString::fromUtf8(info->test_suite_name()) + QLatin1Char('.') + QString::fromUtf8(info->name());
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    // Setup runs in a subshell; if it fails, sh exits with NamespaceSetupFailed. Otherwise sh
    // execs the binary ($2) with the filter ($3), and $1 is the folder.
    return runInMountNamespace(QStringLiteral("(") + setup
            + QStringLiteral(") || exit %1\n").arg(NamespaceSetupFailed)
            + QStringLiteral("exec \"$2\" --gtest_filter=\"$3\""),
        { folder, self, filter }, { QStringLiteral("TINTOR_TEST_MOUNTED=") + folder });
}

QString mountedFolder()
{
    return qEnvironmentVariable("TINTOR_TEST_MOUNTED");
}

namespace
{
void runAgainOnSmallFileSystem()
{
    // The temporary folder belongs to the parent and only serves as the mount point; the 1 MiB
    // tmpfs on it disappears with the namespace.
    QTemporaryDir place;
    const auto run = runCurrentTestInMountNamespace(
        QStringLiteral("mount -t tmpfs -o size=1m tmpfs \"$1\""), place.path());
    if (!run.skipReason.isEmpty())
        GTEST_SKIP() << run.skipReason.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
}
} // namespace

QString smallFileSystem()
{
    if (mountedFolder().isEmpty()) {
        runAgainOnSmallFileSystem();
        return {};
    }
    return mountedFolder();
}

QString fillFileSystem(const QString &folder)
{
    const QString path = folder + QStringLiteral("/filler");
    QFile filler(path);
    if (!filler.open(QIODevice::WriteOnly))
        return {};
    const QByteArray block(4096, 'x');
    // Writes 4 KiB blocks until a write comes up short or a flush fails, which means the file
    // system is full. The file is kept, so the space stays used.
    while (filler.write(block) == block.size() && filler.flush()) { }
    return path;
}

} // namespace tintor::test
