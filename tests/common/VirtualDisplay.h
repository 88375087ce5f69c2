/*
 * Starts a private Xvfb server for one test and runs X clients against it. The constructor
 * searches for a free display number, starts Xvfb there and waits for its socket. On success name
 * holds ":n"; on failure name is empty and problem says why, so callers check problem before use.
 * run starts a client with DISPLAY set to that name and keeps its standard output in output, and
 * windowShown uses it through xdotool. The server is terminated with the object.
 */
#pragma once
// A virtual X display (Xvfb) of its own for a test that starts a program on a screen.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QStandardPaths>
#include <QString>

namespace tintor::test
{

// One Xvfb display for a test.
class VirtualDisplay
{
public:
    VirtualDisplay(QSize size, int dpi)
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
            problem_ = QStringLiteral("Xvfb is not installed");
            return;
        }
        // The starting number is spread by process id, so parallel test processes tend to try
        // different displays, and the search steps by 7 below 999. For example, pid 1234 starts at
        // 70 + 34 = 104, then tries 111, 118, and so on.
        for (int n = 70 + static_cast<int>(QCoreApplication::applicationPid() % 400); n < 999; n += 7) {
            // A socket or a lock file means another server already owns this number.
            if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))
                || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            server_.start(QStringLiteral("Xvfb"),
                { QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()), QStringLiteral("-dpi"),
                    QString::number(dpi), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                    QStringLiteral("-noreset") });
            // If Xvfb cannot be started at all, the loop breaks out without trying further numbers
            // and ends with the "no Xvfb display" problem.
            if (!server_.waitForStarted(10000))
                break;
            QDeadlineTimer ready(15000);
            // waitForFinished(50) serves as a 50 ms pause that also ends early if the server
            // exits. Waiting stops on the socket, on the 15 s deadline, or on the server dying.
            while (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) && !ready.hasExpired()
                && server_.state() == QProcess::Running)
                server_.waitForFinished(50);
            // The display counts only if the server is still running and its socket exists; a
            // server that exited, for example over a lost lock race, falls through to the kill.
            if (server_.state() == QProcess::Running
                && QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))) {
                name_ = QStringLiteral(":%1").arg(n);
                return;
            }
            server_.kill(); // another server took this display meanwhile
            server_.waitForFinished(5000);
        }
        problem_ = QStringLiteral("no Xvfb display could be started");
    }
    ~VirtualDisplay()
    {
        if (server_.state() == QProcess::Running) {
            server_.terminate();
            server_.waitForFinished(5000);
        }
    }
    QString problem() const { return problem_; }
    QString name() const { return name_; }

    // Runs an X client on the display; its exit code.
    int run(const QString &program, const QStringList &arguments, const QByteArray &input = {}) const
    {
        QProcess client;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), name_);
        client.setProcessEnvironment(env);
        client.start(program, arguments);
        if (!client.waitForStarted(10000))
            return -1;
        // Standard input is closed after the optional input, so a client that reads it sees the
        // end instead of waiting.
        client.write(input);
        client.closeWriteChannel();
        client.waitForFinished(20000);
        // output is mutable so that this const method can keep the last client's standard output.
        output = client.readAllStandardOutput();
        return client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -1;
    }
    // Whether a mapped window carries this exact title.
    bool windowShown(const QString &title) const
    {
        // The title is anchored with ^ and $ so that only a whole-title match counts; xdotool
        // search exits 0 when it finds a window.
        return run(QStringLiteral("xdotool"),
                   { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                       QStringLiteral("^%1$").arg(title) })
            == 0;
    }
    mutable QByteArray output;

private:
    QProcess server_;
    QString name_;
    QString problem_;
};

} // namespace tintor::test
