/*
 * Carries the head link over a POSIX terminal descriptor. The attached devices are worked out
 * again from the configured paths on each listDevices and open call, so an index means a position
 * in the list as it stands at that moment. open leaves the descriptor raw and non-blocking, so
 * read, write and queueStatus never wait. Apart from listDevices and open, every call needs an
 * open descriptor and otherwise returns FT_INVALID_HANDLE. RTS and DTR changes go through
 * modemLine, which falls back to state only on a pseudo-terminal.
 */
#include "TtyHeadPort.h"

#include "TtyBaudRate.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace tintor
{

TtyHeadPort::TtyHeadPort(Kind kind, QStringList paths)
    : kind_(kind)
    , paths_(std::move(paths))
{
}

TtyHeadPort::~TtyHeadPort()
{
    // close on an unopened port only returns FT_INVALID_HANDLE, so destruction works in either
    // state.
    close();
}

QStringList TtyHeadPort::attachedPaths() const
{
    QStringList attached;
    for (const QString &path : paths_) {
        // Only character devices count, so a missing path or a regular file is not listed.
        struct stat info;
        // stat follows links, so the emulator's link to a vanished pseudo-terminal counts as detached.
        if (!path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &info) == 0
            && S_ISCHR(info.st_mode))
            attached.append(path);
    }
    return attached;
}

FtStatus TtyHeadPort::listDevices(uint32_t &count)
{
    count = static_cast<uint32_t>(attachedPaths().size());
    return FT_OK;
}

FtStatus TtyHeadPort::open(uint32_t index)
{
    // Any earlier descriptor is released first, so a repeated open does not leak it.
    close();
    const QStringList attached = attachedPaths();
    // The index counts attached paths only. With paths A;B and only B present, index 0 opens B,
    // and index 1 is not found.
    if (index >= static_cast<uint32_t>(attached.size()))
        return FT_DEVICE_NOT_FOUND;
    const QString path = attached.at(static_cast<int>(index));
    // O_NOCTTY keeps the device from becoming the controlling terminal. O_NONBLOCK lets open and
    // later reads return at once.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return FT_DEVICE_NOT_OPENED;
    struct termios settings;
    if (tcgetattr(fd, &settings) != 0) {
        ::close(fd);
        return FT_DEVICE_NOT_OPENED;
    }
    // Raw bytes both ways: no echo, no CR/LF translation, no flow control.
    cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    // With VMIN and VTIME at 0, a read returns whatever is queued, possibly nothing.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &settings) != 0) {
        ::close(fd);
        return FT_DEVICE_NOT_OPENED;
    }
    fd_ = fd;
    openPath_ = path;
    // The line states are assumed cleared after an open; they are not read back from the device.
    rts_ = false;
    dtr_ = false;
    return FT_OK;
}

FtStatus TtyHeadPort::close()
{
    if (fd_ < 0)
        return FT_INVALID_HANDLE;
    ::close(fd_);
    // openPath_ is kept, so description() still names the last device after a close.
    fd_ = -1;
    return FT_OK;
}

FtStatus TtyHeadPort::read(uint8_t *buffer, uint32_t count, uint32_t &bytesRead)
{
    bytesRead = 0;
    if (fd_ < 0)
        return FT_INVALID_HANDLE;
    // A zero-byte read returns before any system call.
    if (count == 0)
        return FT_OK;
    ssize_t n;
    // A read interrupted by a signal is retried rather than reported.
    do
        n = ::read(fd_, buffer, count);
    while (n < 0 && errno == EINTR);
    // EAGAIN means nothing is queued yet, which counts as success with zero bytes.
    if (n < 0)
        return errno == EAGAIN ? FT_OK : FT_IO_ERROR;
    bytesRead = static_cast<uint32_t>(n);
    return FT_OK;
}

FtStatus TtyHeadPort::write(const uint8_t *buffer, uint32_t count, uint32_t &bytesWritten)
{
    bytesWritten = 0;
    if (fd_ < 0)
        return FT_INVALID_HANDLE;
    ssize_t n;
    do
        n = ::write(fd_, buffer, count);
    while (n < 0 && errno == EINTR);
    // A full output queue is success with zero bytes written. A partial write shows only in
    // bytesWritten, so the caller must send the rest.
    if (n < 0)
        return errno == EAGAIN ? FT_OK : FT_IO_ERROR;
    bytesWritten = static_cast<uint32_t>(n);
    return FT_OK;
}

FtStatus TtyHeadPort::setBaudRate(int32_t baudRate)
{
    if (fd_ < 0)
        return FT_INVALID_HANDLE;
    // Zero and negative rates are refused before reaching the driver.
    if (baudRate <= 0)
        return FT_INVALID_BAUD_RATE;
    if (setTerminalBaudRate(fd_, baudRate))
        return FT_OK;
    // A pseudo-terminal carries bytes at any rate; only a real line must accept it.
    return kind_ == Kind::PseudoTerminal ? FT_OK : FT_INVALID_BAUD_RATE;
}

FtStatus TtyHeadPort::modemLine(int request, int line, bool &state, bool on)
{
    if (fd_ < 0)
        return FT_INVALID_HANDLE;
    int bits = line;
    // TIOCMBIS sets and TIOCMBIC clears the given line bit. The recorded state changes only when
    // the call succeeds.
    if (ioctl(fd_, static_cast<unsigned long>(request), &bits) == 0) {
        state = on;
        return FT_OK;
    }
    // The fallback applies only to a pseudo-terminal refusing the request. A serial device that
    // fails gives FT_IO_ERROR.
    if (kind_ == Kind::PseudoTerminal && (errno == ENOTTY || errno == EINVAL)) {
        // A pseudo-terminal has no modem lines. DTR, which resets the heads, is carried as the
        // otherwise unused mark/space parity flag, which the head emulator watches.
        if (line == TIOCM_DTR) {
            termios settings {};
            if (tcgetattr(fd_, &settings) == 0) {
                if (on)
                    settings.c_cflag |= CMSPAR;
                else
                    settings.c_cflag &= ~tcflag_t(CMSPAR);
                tcsetattr(fd_, TCSANOW, &settings);
            }
        }
        state = on;
        return FT_OK;
    }
    return FT_IO_ERROR;
}

FtStatus TtyHeadPort::setRts()
{
    return modemLine(TIOCMBIS, TIOCM_RTS, rts_, true);
}

FtStatus TtyHeadPort::setDtr()
{
    return modemLine(TIOCMBIS, TIOCM_DTR, dtr_, true);
}

FtStatus TtyHeadPort::clearDtr()
{
    return modemLine(TIOCMBIC, TIOCM_DTR, dtr_, false);
}

FtStatus TtyHeadPort::queueStatus(uint32_t &count)
{
    count = 0;
    if (fd_ < 0)
        return FT_INVALID_HANDLE;
    int queued = 0;
    // After the far end hangs up (emulator gone, adapter unplugged) this fails with EIO.
    if (ioctl(fd_, FIONREAD, &queued) != 0)
        return FT_IO_ERROR;
    // A negative count from the driver is reported as zero.
    count = queued > 0 ? static_cast<uint32_t>(queued) : 0;
    return FT_OK;
}

} // namespace tintor
