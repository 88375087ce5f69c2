#include "PipeListener.h"

#include "OpcPipeName.h"
#include "PipeServerModel.h"

#include <QFile>
#include <QMetaObject>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace opcserver
{

struct PipeListener::Handover {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool abandoned = false;
};

namespace
{

bool socketAddress(const QString &path, sockaddr_un &address)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (encoded.size() >= static_cast<qsizetype>(sizeof address.sun_path))
        return false;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, encoded.constData(), static_cast<size_t>(encoded.size()));
    return true;
}

// A socket file that nobody listens on is left over from a server that ended abnormally.
bool isStaleSocket(const sockaddr_un &address)
{
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    const bool refused = ::connect(probe, reinterpret_cast<const sockaddr *>(&address), sizeof address) < 0
        && errno == ECONNREFUSED;
    ::close(probe);
    return refused;
}

} // namespace

PipeListener::PipeListener(QString pipeName, PipeServerModel &model, const ListenerClock &clock)
    : PipeListener(std::move(pipeName), model, clock, Limits {})
{
}

PipeListener::PipeListener(
    QString pipeName, PipeServerModel &model, const ListenerClock &clock, Limits limits)
    : pipeName_(std::move(pipeName))
    , model_(model)
    , clock_(clock)
    , limits_(limits)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead_ = fds[0];
        wakeWrite_ = fds[1];
    }
}

PipeListener::~PipeListener()
{
    stop();
    if (wakeRead_ >= 0)
        ::close(wakeRead_);
    if (wakeWrite_ >= 0)
        ::close(wakeWrite_);
}

QString PipeListener::socketPath() const
{
    return opcPipeSocketPath(pipeName_);
}

QByteArray PipeListener::lastReply() const
{
    std::lock_guard lock(mutex_);
    return lastReply_;
}

bool PipeListener::start(QString *error)
{
    if (thread_.joinable())
        return listening();
    stopping_ = false;
    const bool created = createSocket(error);
    nextRetry_ = clock_.nowMs() + limits_.retryMs;
    thread_ = std::thread([this] { run(); });
    return created;
}

void PipeListener::stop()
{
    if (!thread_.joinable())
        return;
    stopping_ = true;
    {
        std::lock_guard lock(mutex_);
        if (current_) {
            std::lock_guard handoverLock(current_->mutex);
            current_->abandoned = true;
            current_->done.notify_all();
        }
    }
    wake();
    thread_.join();
    for (Client &client : clients_)
        ::close(client.fd);
    clients_.clear();
    closeSocket();
}

void PipeListener::wake()
{
    if (wakeWrite_ >= 0) {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write(wakeWrite_, &byte, 1);
    }
}

bool PipeListener::createSocket(QString *error)
{
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    sockaddr_un address;
    const QString path = socketPath();
    if (!socketAddress(path, address))
        return fail(QStringLiteral("the pipe name %1 is too long").arg(path));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // Only the user who runs the server may connect (the socket file takes the creation mask).
    const mode_t previousMask = ::umask(0077);
    int bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    if (bound < 0 && errno == EADDRINUSE && isStaleSocket(address)) {
        ::unlink(address.sun_path);
        bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    }
    const int bindError = errno;
    ::umask(previousMask);
    if (bound < 0) {
        ::close(fd);
        return fail(bindError == EADDRINUSE
                ? QStringLiteral("another server listens on %1").arg(path)
                : QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(bindError))));
    }
    if (::listen(fd, SOMAXCONN) < 0) {
        const int listenError = errno;
        ::close(fd);
        ::unlink(address.sun_path);
        return fail(QString::fromLocal8Bit(std::strerror(listenError)));
    }
    listenFd_ = fd;
    return true;
}

void PipeListener::closeSocket()
{
    const int fd = listenFd_.exchange(-1);
    if (fd < 0)
        return;
    ::close(fd);
    sockaddr_un address;
    if (socketAddress(socketPath(), address))
        ::unlink(address.sun_path);
}

int PipeListener::pollTimeout(qint64 now) const
{
    qint64 nearest = -1;
    const auto consider = [&](qint64 deadline) {
        const qint64 wait = qMax<qint64>(0, deadline - now);
        if (nearest < 0 || wait < nearest)
            nearest = wait;
    };
    if (listenFd_.load() < 0)
        consider(nextRetry_);
    for (const Client &client : clients_) {
        if (client.data.isEmpty())
            consider(client.connectedAt + limits_.silentClientMs);
        else
            consider(client.lastByteAt + limits_.messageIdleMs);
    }
    return static_cast<int>(qMin<qint64>(nearest, 60000));
}

void PipeListener::run()
{
    std::vector<pollfd> polled;
    while (!stopping_) {
        qint64 now = clock_.nowMs();
        if (listenFd_.load() < 0 && now >= nextRetry_) {
            createSocket(nullptr);
            nextRetry_ = now + limits_.retryMs;
        }
        polled.clear();
        polled.push_back({ wakeRead_, POLLIN, 0 });
        const int listenFd = listenFd_.load();
        const bool accepting = listenFd >= 0 && static_cast<int>(clients_.size()) < limits_.maxClients;
        polled.push_back({ accepting ? listenFd : -1, POLLIN, 0 });
        for (const Client &client : clients_)
            polled.push_back({ client.fd, POLLIN, 0 });

        const int ready = ::poll(polled.data(), polled.size(), pollTimeout(now));
        if (ready < 0 && errno != EINTR)
            QThread::msleep(10); // poll itself failed (out of memory): do not spin
        if (stopping_)
            break;
        if (polled[0].revents & POLLIN) {
            char drain[64];
            while (::read(wakeRead_, drain, sizeof drain) > 0) { }
        }
        now = clock_.nowMs();
        for (size_t i = 0; i < clients_.size(); ++i) {
            if (polled[i + 2].revents != 0)
                readClient(clients_[i], now);
        }
        if (accepting && (polled[1].revents & POLLIN))
            acceptClients(now);

        // Deadlines, then the finished messages in the order their clients connected.
        for (Client &client : clients_) {
            if (client.ended || client.failed)
                continue;
            if (client.data.isEmpty()) {
                if (now - client.connectedAt >= limits_.silentClientMs) {
                    client.failed = true;
                    ++clientsDropped_;
                }
            } else if (now - client.lastByteAt >= limits_.messageIdleMs) {
                client.ended = true;
            }
        }
        for (Client &client : clients_) {
            if (stopping_)
                break;
            if (client.failed) {
                ::close(client.fd);
                client.fd = -1;
            } else if (client.ended) {
                finishMessage(client);
            }
        }
        std::erase_if(clients_, [](const Client &client) { return client.fd < 0; });
    }
}

void PipeListener::acceptClients(qint64 now)
{
    const int listenFd = listenFd_.load();
    while (static_cast<int>(clients_.size()) < limits_.maxClients) {
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // EAGAIN, or out of descriptors: the rest wait in the backlog
        }
        Client client;
        client.fd = fd;
        client.connectedAt = now;
        client.lastByteAt = now;
        readClient(client, now);
        clients_.push_back(std::move(client));
    }
}

void PipeListener::readClient(Client &client, qint64 now)
{
    char buffer[PipeMessageArea];
    while (!client.ended && !client.failed) {
        const qsizetype wanted = PipeMessageArea - client.data.size();
        const ssize_t n = ::recv(client.fd, buffer, static_cast<size_t>(wanted), 0);
        if (n > 0) {
            client.data.append(buffer, n);
            client.lastByteAt = now;
            if (client.data.size() >= PipeMessageArea)
                client.ended = true;
        } else if (n == 0) {
            client.ended = true; // the client closed its sending side
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return;
        } else {
            client.failed = true;
            ++clientsDropped_;
        }
    }
}

template <typename Work> void PipeListener::handOver(Work work)
{
    auto handover = std::make_shared<Handover>();
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        current_ = handover;
    }
    QMetaObject::invokeMethod(
        &model_,
        [handover, work] {
            work();
            std::lock_guard lock(handover->mutex);
            handover->finished = true;
            handover->done.notify_all();
        },
        Qt::QueuedConnection);
    {
        std::unique_lock lock(handover->mutex);
        handover->done.wait(lock, [&] { return handover->finished || handover->abandoned; });
    }
    std::lock_guard lock(mutex_);
    current_.reset();
}

void PipeListener::finishMessage(Client &client)
{
    const PipeConversation::Step step = conversation_.answer(pipeMessageText(client.data));
    PipeServerModel *model = &model_;
    if (step.action == PipeConversation::Action::Clear)
        handOver([model] { model->ClearStore(); });
    {
        std::lock_guard lock(mutex_);
        lastReply_ = conversation_.lastReply();
    }
    if (step.action != PipeConversation::Action::Drop)
        ++messagesAnswered_;
    if (!step.reply.isEmpty())
        ::send(client.fd, step.reply.constData(), static_cast<size_t>(step.reply.size()),
            MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(client.fd);
    client.fd = -1;
    switch (step.action) {
    case PipeConversation::Action::Drop:
        break;
    case PipeConversation::Action::Record: {
        const PipeRecord record = step.record;
        handOver([model, record] {
            model->ShowDataLed(true);
            model->StoreRecord(record);
        });
        break;
    }
    case PipeConversation::Action::Clear:
    case PipeConversation::Action::Rejected:
        handOver([model] { model->ShowDataLed(true); });
        break;
    }
}

} // namespace opcserver
