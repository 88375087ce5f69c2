#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace tintor::test
{

// A fresh program folder for one test: TINTOR_HOME points at it while the object lives.
class TempHome
{
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome &) = delete;
    TempHome &operator=(const TempHome &) = delete;

    QString path() const { return dir_.path(); }
    QString file(const QString &relative) const { return dir_.filePath(relative); }

private:
    QTemporaryDir dir_;
    QByteArray previous_;
    bool hadPrevious_ = false;
};

// Sets an environment variable (a null value: removes it) for the life of the object.
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable(const char *name, const QByteArray &value)
        : name_(name)
        , had_(qEnvironmentVariableIsSet(name))
        , previous_(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnvironmentVariable()
    {
        if (had_)
            qputenv(name_, previous_);
        else
            qunsetenv(name_);
    }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable &) = delete;
    ScopedEnvironmentVariable &operator=(const ScopedEnvironmentVariable &) = delete;

private:
    const char *name_;
    bool had_;
    QByteArray previous_;
};

// Runs the event loop until the condition holds or the time is up (a bound, not a measurement).
inline bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Folder of small fixtures kept beside the tests.
QString dataFile(const QString &name);

// Folder of the built executables (head emulator, service tool).
QString binFile(const QString &name);

// Full disks and read-only folders: a shell script runs inside a private mount namespace
// (unshare -m), so its mounts vanish with it even when a test dies. Mounting needs the
// superuser or a namespace of one's own; where it is not allowed, skipReason says why.
struct NamespaceRun {
    QString skipReason; // set when the namespace or the mount could not be made
    int exitCode = -1;
    QString output; // standard output and error together
};

// Runs `script` with sh inside a new mount namespace; "$1"... are `arguments`. A script that
// cannot prepare its mounts exits with NamespaceSetupFailed (the run is then skipped).
inline constexpr int NamespaceSetupFailed = 77;
NamespaceRun runInMountNamespace(const QString &script, const QStringList &arguments,
    const QStringList &environment = {}, int timeoutMs = 120000);

// Runs the current test again in a child process inside a mount namespace, after `setup` (a
// shell command that may use "$1", the folder) has prepared its mounts. The child sees the folder
// through mountedFolder(). In the child itself this returns an empty run and does nothing.
NamespaceRun runCurrentTestInMountNamespace(const QString &setup, const QString &folder);

// The folder the parent prepared, when this process is such a child; empty otherwise.
QString mountedFolder();

// For a test that fills a small file system. In the test program the test runs again in a child
// with a 1 MiB file system mounted, its result counts for the test (or the test is skipped with
// the reason), and the folder returned is empty: the test returns. In the child it returns the
// mounted folder, where the test goes on.
QString smallFileSystem();
// Fills the file system of `folder` with one file; its path (empty when it could not be made).
QString fillFileSystem(const QString &folder);

} // namespace tintor::test
