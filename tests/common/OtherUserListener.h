#pragma once

// A listener on a local socket that another user runs: a child process that gives up root for
// the user "nobody", binds the path, and answers every connection with "OK" once the client has
// ended, reporting how many bytes it received. Only a root process can start it (CI runs as
// root); the socket's folder must be writable by that user.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstring>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tintor::test
{

class OtherUserListener
{
public:
    static constexpr uid_t Nobody = 65534;

    static bool possible() { return ::geteuid() == 0; }

    explicit OtherUserListener(const QString &path)
        : path_(QFile::encodeName(path))
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path_.constData(), static_cast<size_t>(path_.size()));
        int report[2];
        if (::pipe(report) != 0)
            return;
        pid_t child = ::fork();
        if (child == 0) {
            // Only system calls from here on: the parent may have had other threads.
            ::close(report[0]);
            char ready = 0;
            if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
                ::_exit(2);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
                || ::listen(fd, 8) != 0) {
                [[maybe_unused]] const auto w = ::write(report[1], &ready, 1);
                ::_exit(3);
            }
            ready = 1;
            [[maybe_unused]] const auto w = ::write(report[1], &ready, 1);
            for (;;) {
                const int peer = ::accept(fd, nullptr, nullptr);
                if (peer < 0)
                    continue;
                long long received = 0;
                char buffer[64];
                ssize_t n = 0;
                while ((n = ::recv(peer, buffer, sizeof buffer, 0)) > 0)
                    received += n;
                ::send(peer, "OK", 2, MSG_NOSIGNAL);
                ::close(peer);
                [[maybe_unused]] const auto r = ::write(report[1], &received, sizeof received);
            }
        }
        ::close(report[1]);
        report_ = report[0];
        pid_ = child;
        char ready = 0;
        listening_ = child > 0 && waitReadable() && ::read(report_, &ready, 1) == 1 && ready == 1;
    }
    ~OtherUserListener()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (report_ >= 0)
            ::close(report_);
        ::unlink(path_.constData());
    }
    OtherUserListener(const OtherUserListener &) = delete;
    OtherUserListener &operator=(const OtherUserListener &) = delete;

    bool listening() const { return listening_; }
    // The bytes the next finished connection brought; -1 when none was reported.
    long long nextConnectionBytes()
    {
        long long received = -1;
        if (!waitReadable() || ::read(report_, &received, sizeof received) != sizeof received)
            return -1;
        return received;
    }

private:
    bool waitReadable()
    {
        pollfd polled { report_, POLLIN, 0 };
        return ::poll(&polled, 1, 10000) == 1;
    }

    QByteArray path_;
    pid_t pid_ = -1;
    int report_ = -1;
    bool listening_ = false;
};

} // namespace tintor::test
