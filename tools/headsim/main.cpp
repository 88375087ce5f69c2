// tintor-headsim: plays the measuring heads on a pseudo-terminal or a serial device.
#include "HeadEmulator.h"
#include "HeadSimOptions.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTextStream>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace
{

// Filled only after the symbolic link exists, so a zero first byte means there is no link to
// remove. As a plain array it lets the signal handler read the path without touching any Qt
// object.
char linkPath[4096];

// Calls only unlink and _exit, both of which may be used in a signal handler. It skips the
// shutdown at the end of main, so no summary is printed when one of these signals ends the
// program.
void removeLinkAndExit(int)
{
    if (linkPath[0])
        unlink(linkPath);
    _exit(0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tintor-headsim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TINTOR_VERSION));
    using tintor::headsim::HeadEmulator;
    using tintor::headsim::HeadSimOptions;

    HeadSimOptions options;
    QString error;
    bool answered = false;
    // A usage error exits with 2 after printing the reason and the help; a failure to start the
    // emulator exits with 1.
    if (!options.parse(QCoreApplication::arguments(), error, answered)) {
        QTextStream(stderr) << "tintor-headsim: " << error << "\n\n" << options.usage;
        return 2;
    }
    if (answered)
        return 0;

    HeadEmulator emulator(options);
    QString path;
    if (!emulator.start(path, error)) {
        QTextStream(stderr) << "tintor-headsim: " << error << '\n';
        return 1;
    }
    if (!options.link.isEmpty()) {
        const QByteArray link = QFile::encodeName(options.link);
        // The check keeps one byte free for the terminating zero, which the memcpy below copies
        // along with the path.
        if (static_cast<size_t>(link.size()) >= sizeof linkPath) {
            QTextStream(stderr) << "tintor-headsim: link path too long\n";
            return 2;
        }
        // Any existing entry is removed first, so a restarted emulator can reuse the same link
        // path.
        unlink(link.constData());
        if (symlink(QFile::encodeName(path).constData(), link.constData()) != 0) {
            QTextStream(stderr) << "tintor-headsim: cannot create link " << options.link << '\n';
            return 1;
        }
        std::memcpy(linkPath, link.constData(), static_cast<size_t>(link.size()) + 1);
    }
    // Installed after linkPath is filled, so an interrupt during the run removes the link before
    // the program exits.
    std::signal(SIGTERM, removeLinkAndExit);
    std::signal(SIGINT, removeLinkAndExit);
    std::signal(SIGHUP, removeLinkAndExit);

    {
        // The device path is the first line on standard output. It is flushed at once so that a
        // reading process gets it while the emulator is still running.
        QTextStream out(stdout);
        out << path << '\n';
        out.flush();
    }

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray controlText; // a control line may arrive in pieces
    QObject::connect(&input, &QSocketNotifier::activated, [&emulator, &input, &controlText] {
        char buffer[1024];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false); // standard input closed: keep playing
            return;
        }
        controlText.append(buffer, n);
        // Each complete line goes to the emulator, and a trailing partial line stays in
        // controlText until its newline arrives.
        for (qsizetype end = controlText.indexOf('\n'); end >= 0; end = controlText.indexOf('\n')) {
            emulator.control(QString::fromLocal8Bit(controlText.left(end)));
            controlText.remove(0, end + 1);
        }
        if (controlText.size() > 4096)
            controlText.clear(); // no control line is that long
    });

    const int result = app.exec();
    emulator.finishStartedLine(1000); // no line leaves the emulator cut
    emulator.drain(2000);
    QTextStream(stderr) << "tintor-headsim: " << emulator.summary() << '\n';
    if (linkPath[0])
        unlink(linkPath);
    return result;
}
