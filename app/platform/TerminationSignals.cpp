/*
 * Turns SIGTERM and SIGINT into Qt signals through a self-pipe. The handler writes the signal
 * number as one byte into a socket pair, and a socket notifier on the read end calls readSignal on
 * the event loop, which emits requested once per byte. The two ends are file-scope variables, so
 * only the first instance sets them up, and the destructor restores the default actions before
 * closing them.
 */
#include "TerminationSignals.h"

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace tintor
{

namespace
{

// Written by the signal handler, read on the user-interface thread.
std::atomic<int> writeEnd { -1 };
int readEnd = -1;

void onTerminationSignal(int signal)
{
    // The write may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    const int fd = writeEnd.load();
    const char byte = static_cast<char>(signal);
    if (fd >= 0) [[maybe_unused]]
        const auto written = ::write(fd, &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    if (writeEnd.load() >= 0)
        return; // another instance serves the process
    int pair[2] = { -1, -1 };
    // The socket is non-blocking, so a full buffer drops the byte instead of stalling the handler;
    // close-on-exec keeps both ends out of started programs.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair) != 0)
        return;
    readEnd = pair[0];
    writeEnd.store(pair[1]);
    notifier_ = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
    struct sigaction action {
    };
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    installed_ = ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

TerminationSignals::~TerminationSignals()
{
    if (!notifier_)
        return;
    // From here on the signals end the process as they would without this handler.
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    delete notifier_;
    const int fd = writeEnd.exchange(-1);
    ::close(fd);
    ::close(readEnd);
    readEnd = -1;
}

void TerminationSignals::readSignal()
{
    char bytes[16];
    // Reads at most 16 bytes per activation; a failed read returns -1 and emits nothing.
    const auto count = ::read(readEnd, bytes, sizeof bytes);
    for (ssize_t i = 0; i < count; ++i)
        emit requested(static_cast<unsigned char>(bytes[i]));
}

} // namespace tintor
