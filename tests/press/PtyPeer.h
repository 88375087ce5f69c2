#pragma once
// The press's end of a pseudo-terminal: the program opens the terminal (through a link path the
// test chooses, as TINTOR_PRESS_DEVICE names it), the test reads and writes the other end.

#include "TestSupport.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tintor::test
{

class PtyPeer
{
public:
    // Opens a new terminal and points `link` at it.
    explicit PtyPeer(const QString &link)
        : link_(link)
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
            return;
        const QByteArray path = QFile::encodeName(link);
        unlink(path.constData());
        if (symlink(ptsname(master_), path.constData()) != 0)
            return;
        // Held open so that the terminal stays usable while the program reopens it.
        slave_ = ::open(ptsname(master_), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    }
    ~PtyPeer() { close(); }
    PtyPeer(const PtyPeer &) = delete;
    PtyPeer &operator=(const PtyPeer &) = delete;

    bool ok() const { return master_ >= 0 && slave_ >= 0; }
    // The press goes away: the terminal ends and its link is removed.
    void close()
    {
        if (master_ >= 0)
            ::close(master_);
        if (slave_ >= 0)
            ::close(slave_);
        master_ = slave_ = -1;
        unlink(QFile::encodeName(link_).constData());
    }
    void write(const QByteArray &bytes) const
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master_, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0)
                done += n;
            else if (errno != EAGAIN)
                return;
        }
    }
    // Everything received so far.
    QByteArray received()
    {
        char buffer[4096];
        for (ssize_t n; master_ >= 0 && (n = ::read(master_, buffer, sizeof buffer)) > 0;)
            received_.append(buffer, n);
        return received_;
    }
    // Waits (running events) until `bytes` have arrived in all.
    bool waitForReceived(const QByteArray &bytes, int timeoutMs = 5000)
    {
        return waitUntil([&] { return received().contains(bytes); }, timeoutMs);
    }
    void forget() { received_.clear(); }

private:
    QString link_;
    int master_ = -1;
    int slave_ = -1;
    QByteArray received_;
};

} // namespace tintor::test
