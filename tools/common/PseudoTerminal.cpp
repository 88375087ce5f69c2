/*
 * Creates a pseudo-terminal pair for the tools, sets its slave end to raw 8-bit mode, and manages
 * a symbolic link that points to it. PseudoTerminal::open fills master, slave and path, and close
 * releases both descriptors. TerminalLink::create writes the link path into one static buffer,
 * which the signal handler and remove both read. So only one link is tracked at a time, and it is
 * unlinked when SIGTERM, SIGINT or SIGHUP ends the process.
 */
#include "PseudoTerminal.h"

#include <QFile>
#include <asm/termbits.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tintor::tools
{

namespace
{

// A plain char array that the signal handler can read without allocating. An empty first byte
// means no link is held.
char linkPath[4096];

void removeLinkAndExit(int)
{
    if (linkPath[0])
        unlink(linkPath);
    // _exit skips atexit handlers and static destructors, which are not async-signal-safe inside a
    // signal handler.
    _exit(0);
}

} // namespace

bool makeRaw(int fd, int baudRate)
{
    // termios2 with TCGETS2 and TCSETS2 lets the speed be any number through BOTHER, not only the
    // fixed B constants.
    struct termios2 settings;
    if (ioctl(fd, TCGETS2, &settings) != 0)
        return false;
    // Raw mode works as follows. CR and NL are not translated, there is no software flow control
    // or parity, and there is no echo, line editing or signal characters. VMIN and VTIME of 0 make
    // a read return at once with whatever is waiting.
    settings.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    settings.c_oflag &= ~OPOST;
    settings.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    settings.c_cflag &= ~(CSIZE | PARENB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (baudRate > 0) {
        // Clears both the output and the input speed fields, then BOTHER makes c_ospeed and
        // c_ispeed plain numbers, e.g. 115200. A baudRate of 0, as open passes, leaves the speed
        // untouched.
        settings.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
        settings.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
        settings.c_ispeed = settings.c_ospeed = static_cast<speed_t>(baudRate);
    }
    return ioctl(fd, TCSETS2, &settings) == 0;
}

bool PseudoTerminal::open(QString &error)
{
    master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        error = QStringLiteral("cannot create a pseudo-terminal: %1")
                    .arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    const char *name = ptsname(master);
    if (!name) {
        error = QStringLiteral("pseudo-terminal has no name");
        return false;
    }
    path = QString::fromLocal8Bit(name);
    // The slave end is opened and held here, not only through the link. On Linux, a master read
    // reports a hang-up while no slave descriptor is open.
    slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave < 0 || !makeRaw(slave, 0)) {
        error = QStringLiteral("cannot set up %1").arg(path);
        return false;
    }
    return true;
}

void PseudoTerminal::close()
{
    if (master >= 0)
        ::close(master);
    if (slave >= 0)
        ::close(slave);
    master = slave = -1;
}

bool TerminalLink::create(const QString &link, const QString &target, QString &error)
{
    const QByteArray path = QFile::encodeName(link);
    // The path and its terminating zero must fit the 4096-byte buffer, so a 4096-byte path is
    // already refused.
    if (static_cast<size_t>(path.size()) >= sizeof linkPath) {
        error = QStringLiteral("link path too long");
        return false;
    }
    // Any file already at the link path is removed first, so a leftover link does not make symlink
    // fail because the name exists.
    unlink(path.constData());
    if (symlink(QFile::encodeName(target).constData(), path.constData()) != 0) {
        error = QStringLiteral("cannot create link %1").arg(link);
        return false;
    }
    // The copy includes QByteArray's terminating zero (size plus 1). The handlers are installed
    // only after the buffer holds the new link.
    std::memcpy(linkPath, path.constData(), static_cast<size_t>(path.size()) + 1);
    exitOnSignals();
    return true;
}

void TerminalLink::exitOnSignals()
{
    // std::signal replaces whatever handlers these three signals had.
    std::signal(SIGTERM, removeLinkAndExit);
    std::signal(SIGINT, removeLinkAndExit);
    std::signal(SIGHUP, removeLinkAndExit);
}

void TerminalLink::remove()
{
    if (linkPath[0])
        unlink(linkPath);
    // Clearing the first byte stops a later signal or a second remove from unlinking the path
    // again.
    linkPath[0] = 0;
}

} // namespace tintor::tools
