#pragma once

// A client of the pipe on the bare socket, for shapes the press client never sends: no end of
// message, partial writes, oversized messages, a client that never reads.

#include "OpcPipeName.h"

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tintor::test
{

class RawPipeClient
{
public:
    explicit RawPipeClient(const QString &pipeName)
    {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(opcserver::opcPipeSocketPath(pipeName));
        std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }
    ~RawPipeClient() { close(); }
    RawPipeClient(const RawPipeClient &) = delete;
    RawPipeClient &operator=(const RawPipeClient &) = delete;

    bool connected() const { return connected_; }
    // Writes as much as the socket takes; returns the bytes written.
    qsizetype send(const QByteArray &bytes)
    {
        qsizetype written = 0;
        while (written < bytes.size()) {
            const ssize_t n = ::send(
                fd_, bytes.constData() + written, static_cast<size_t>(bytes.size() - written), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            written += n;
        }
        return written;
    }
    void endMessage() { ::shutdown(fd_, SHUT_WR); }
    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    // Whether the server closed the connection within the wait; the reply it wrote before.
    bool readReply(QByteArray &reply, int waitMs = 5000)
    {
        char buffer[256];
        for (;;) {
            pollfd p { fd_, POLLIN, 0 };
            if (::poll(&p, 1, waitMs) <= 0)
                return false;
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n > 0)
                reply.append(buffer, n);
            else
                return n == 0 || errno == ECONNRESET;
        }
    }
    // Nothing came back yet (the connection is open and silent).
    bool silentFor(int waitMs)
    {
        pollfd p { fd_, POLLIN, 0 };
        return ::poll(&p, 1, waitMs) == 0;
    }

    // One whole transaction: connect, write, end the message, read the reply until closed.
    static QByteArray transact(const QString &pipeName, const QByteArray &message)
    {
        RawPipeClient client(pipeName);
        client.send(message);
        client.endMessage();
        QByteArray reply;
        client.readReply(reply);
        return reply;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

} // namespace tintor::test
