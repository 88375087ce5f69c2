/*
 * Runs a Unix-domain socket server on its own thread around one poll loop. A self-pipe wakes the
 * loop. The listening socket accepts up to maxClients connections. Each client's bytes are
 * gathered until its message ends, then answered through PipeConversation and closed. Changes to
 * the model go through handOver, which posts them to the model's thread and blocks until they
 * finish or stop abandons them. The bound file's device and inode tell whether the socket file is
 * still this listener's own, and a lost socket is made again every retryMs.
 */
#include "PipeListener.h"

#include "OpcPipeName.h"
#include "PipeServerModel.h"
#include "PipeSocketPlace.h"

#include <QFile>
#include <QMetaObject>
#include <QThread>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace opcserver
{

// Shared by the waiting listener thread and the queued lambda; the shared_ptr keeps it alive for
// whichever side finishes last.
struct PipeListener::Handover {
    std::mutex mutex;
    std::condition_variable done;
    // Set on the model's thread once the work has run.
    bool finished = false;
    // Set by stop so that the wait ends without the work.
    bool abandoned = false;
};

namespace
{

// The >= check leaves room for the terminating zero byte, which the memset supplies.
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

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Whether a socket can be made at the path: nothing stands there, or a socket left over from a
// server that ended abnormally (removed here). Otherwise the reason says what stands there.
bool clearSocketPlace(const sockaddr_un &address, const QString &path, QString &reason)
{
    struct stat st {
    };
    // lstat, not stat, so that a symbolic link at the path is seen as the link itself.
    if (::lstat(address.sun_path, &st) != 0) {
        if (errno == ENOENT)
            return true;
        reason = QStringLiteral("%1: %2").arg(path, systemError(errno));
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        char target[PATH_MAX];
        // readlink does not add a zero byte, so the target is built from n bytes only.
        const ssize_t n = ::readlink(address.sun_path, target, sizeof target - 1);
        struct stat followed {
        };
        const bool dangling = ::stat(address.sun_path, &followed) != 0;
        reason = QStringLiteral("%1 is a symbolic link to %2%3; the pipe is never made through a link")
                     .arg(path, n > 0 ? QFile::decodeName(QByteArray(target, n)) : QStringLiteral("?"),
                         dangling ? QStringLiteral(", which leads nowhere") : QString());
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        reason = QStringLiteral("%1 is a folder, not the pipe's socket").arg(path);
        return false;
    }
    if (!S_ISSOCK(st.st_mode)) {
        reason = QStringLiteral("%1 is a file, not the pipe's socket").arg(path);
        return false;
    }
    // A probe connection tells the cases apart: success means a live server, ECONNREFUSED means a
    // leftover socket with no listener, and any other error means the file cannot be used.
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) {
        reason = systemError(errno);
        return false;
    }
    const int connected = ::connect(probe, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    // errno is saved before pipePeerUser and close can overwrite it.
    const int connectError = errno;
    const qint64 peer = connected == 0 ? tintor::pipePeerUser(probe) : -1;
    ::close(probe);
    if (connected == 0) {
        reason = peer >= 0 && peer != ::geteuid()
            ? QStringLiteral("a server of user %1 listens on %2").arg(tintor::pipeUserName(peer), path)
            : QStringLiteral("another server listens on %1").arg(path);
        return false;
    }
    if (connectError != ECONNREFUSED) {
        reason = QStringLiteral("%1 belongs to user %2 and cannot be used: %3")
                     .arg(path, tintor::pipeUserName(st.st_uid), systemError(connectError));
        return false;
    }
    // Only a socket that refused the probe connection is removed.
    if (::unlink(address.sun_path) != 0) {
        reason = QStringLiteral("%1 is left over from an earlier server and cannot be removed: %2")
                     .arg(path, systemError(errno));
        return false;
    }
    return true;
}

} // namespace

// Delegates with the default Limits.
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
    // If pipe2 fails, both ends stay -1, wake writes nothing, and poll ignores the negative
    // descriptor, so the loop then runs on its timeouts alone.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead_ = fds[0];
        wakeWrite_ = fds[1];
    }
}

PipeListener::~PipeListener()
{
    // stop joins the thread before the wake pipe it polls is closed.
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
    // A second start while the thread runs creates nothing and only reports whether the server is
    // listening.
    if (thread_.joinable())
        return listening();
    stopping_ = false;
    // The thread starts even when creation failed, and run tries again once nextRetry_ has passed.
    const bool created = createSocket(error);
    nextRetry_ = clock_.nowMs() + limits_.retryMs;
    nextCheck_ = clock_.nowMs() + limits_.checkMs;
    thread_ = std::thread([this] { run(); });
    return created;
}

void PipeListener::stop()
{
    if (!thread_.joinable())
        return;
    // stopping_ is set before mutex_ is taken, so a handOver either sees stopping_ and skips its
    // work or has already published current_, which is then abandoned here.
    stopping_ = true;
    {
        std::lock_guard lock(mutex_);
        if (current_) {
            std::lock_guard handoverLock(current_->mutex);
            current_->abandoned = true;
            current_->done.notify_all();
        }
    }
    // Makes poll return at once instead of waiting for its timeout.
    wake();
    thread_.join();
    // Clients are closed only after join, because until then the thread owns them.
    for (Client &client : clients_)
        ::close(client.fd);
    clients_.clear();
    closeSocket();
}

void PipeListener::wake()
{
    if (wakeWrite_ >= 0) {
        const char byte = 1;
        // A failed write is acceptable: it fails when the non-blocking pipe is full, and a full
        // pipe already wakes poll.
        [[maybe_unused]] const auto written = ::write(wakeWrite_, &byte, 1);
    }
}

bool PipeListener::createSocket(QString *error)
{
    // lastError_ is read from other threads, so it is set under mutex_.
    const auto fail = [&](const QString &reason) {
        {
            std::lock_guard lock(mutex_);
            lastError_ = reason;
        }
        if (error)
            *error = reason;
        return false;
    };
    const QString path = socketPath();
    QString reason;
    // Only names in the pipe folder need that folder prepared first.
    if (tintor::inPipeSocketFolder(pipeName_)
        && !tintor::preparePipeSocketFolder(tintor::pipeSocketFolder(), &reason))
        return fail(reason);
    sockaddr_un address;
    if (!socketAddress(path, address))
        return fail(QStringLiteral("the pipe name %1 is too long").arg(path));
    if (!clearSocketPlace(address, path, reason))
        return fail(reason);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return fail(systemError(errno));
    // Only the user who runs the server may connect (the socket file takes the creation mask).
    const mode_t previousMask = ::umask(0077);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    const int bindError = errno;
    ::umask(previousMask);
    if (bound < 0) {
        ::close(fd);
        // EADDRINUSE here means another process made the file between clearSocketPlace and bind.
        return fail(bindError == EADDRINUSE
                ? QStringLiteral("another server took %1 at the same moment").arg(path)
                : QStringLiteral("%1: %2").arg(path, systemError(bindError)));
    }
    struct stat st {
    };
    // lstat right after bind records the device and inode of the file just made.
    if (::listen(fd, SOMAXCONN) < 0 || ::lstat(address.sun_path, &st) != 0) {
        const int listenError = errno;
        ::close(fd);
        ::unlink(address.sun_path);
        return fail(systemError(listenError));
    }
    boundFile_ = { st.st_dev, st.st_ino };
    {
        std::lock_guard lock(mutex_);
        lastError_.clear();
    }
    // listenFd_ is set last, so listening() turns true only once the socket is ready.
    listenFd_ = fd;
    return true;
}

bool PipeListener::socketFileIsOurs() const
{
    sockaddr_un address;
    struct stat st {
    };
    // A removed file fails lstat, and a replaced file has a different device or inode, so both
    // count as not ours.
    return socketAddress(socketPath(), address) && ::lstat(address.sun_path, &st) == 0 && S_ISSOCK(st.st_mode)
        && BoundFile { st.st_dev, st.st_ino } == boundFile_;
}

void PipeListener::closeSocket()
{
    // Ownership is judged first. exchange lets only one call close the descriptor; any later call
    // returns at fd < 0.
    const bool ours = socketFileIsOurs();
    const int fd = listenFd_.exchange(-1);
    if (fd < 0)
        return;
    ::close(fd);
    // A file that another server put there after ours was removed stays.
    sockaddr_un address;
    if (ours && socketAddress(socketPath(), address))
        ::unlink(address.sun_path);
}

QString PipeListener::lastError() const
{
    std::lock_guard lock(mutex_);
    return lastError_;
}

// Returns the milliseconds until the nearest deadline, never below 0 and capped at 60000. For
// example, at now 1000 with nextCheck_ 1800 and a silent client connected at 500 (silentClientMs
// 1000), the waits are 800 and 500, so the result is 500.
int PipeListener::pollTimeout(qint64 now) const
{
    qint64 nearest = -1;
    const auto consider = [&](qint64 deadline) {
        const qint64 wait = qMax<qint64>(0, deadline - now);
        if (nearest < 0 || wait < nearest)
            nearest = wait;
    };
    // One of retry and check is always considered, so nearest never stays -1.
    if (listenFd_.load() < 0)
        consider(nextRetry_);
    else
        consider(nextCheck_);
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
        // A socket file removed while the server runs (a clean-up of the folder) is made again.
        if (listenFd_.load() >= 0 && now >= nextCheck_) {
            nextCheck_ = now + limits_.checkMs;
            if (!socketFileIsOurs()) {
                closeSocket();
                // Setting nextRetry_ to now lets the next step make the socket again in this same
                // pass.
                nextRetry_ = now;
            }
        }
        if (listenFd_.load() < 0 && now >= nextRetry_) {
            createSocket(nullptr);
            nextRetry_ = now + limits_.retryMs;
            nextCheck_ = now + limits_.checkMs;
        }
        polled.clear();
        polled.push_back({ wakeRead_, POLLIN, 0 });
        const int listenFd = listenFd_.load();
        // When the client list is full, the listening entry gets -1, poll ignores it, and new
        // connections wait in the backlog.
        const bool accepting = listenFd >= 0 && static_cast<int>(clients_.size()) < limits_.maxClients;
        polled.push_back({ accepting ? listenFd : -1, POLLIN, 0 });
        for (const Client &client : clients_)
            polled.push_back({ client.fd, POLLIN, 0 });

        const int ready = ::poll(polled.data(), polled.size(), pollTimeout(now));
        if (ready < 0 && errno != EINTR)
            QThread::msleep(10); // poll itself failed (out of memory): do not spin
        if (stopping_)
            break;
        // The wake pipe is emptied so that it does not keep poll returning.
        if (polled[0].revents & POLLIN) {
            char drain[64];
            while (::read(wakeRead_, drain, sizeof drain) > 0) { }
        }
        now = clock_.nowMs();
        // polled[i + 2] matches clients_[i] because of the two leading entries; accepting comes
        // afterwards, so new clients do not shift these indices.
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
                // For example, a client connected at 0 with silentClientMs 1000 is dropped at now
                // 1000 if no byte has arrived.
                if (now - client.connectedAt >= limits_.silentClientMs) {
                    client.failed = true;
                    ++clientsDropped_;
                }
            } else if (now - client.lastByteAt >= limits_.messageIdleMs) {
                client.ended = true;
            }
        }
        for (Client &client : clients_) {
            // Clients left on break are closed by stop.
            if (stopping_)
                break;
            if (client.failed) {
                ::close(client.fd);
                client.fd = -1;
            } else if (client.ended) {
                finishMessage(client);
            }
        }
        // Both finished and failed clients have fd -1 by now.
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
        // Reads at once, because the client may have sent its message before it was accepted.
        readClient(client, now);
        clients_.push_back(std::move(client));
    }
}

void PipeListener::readClient(Client &client, qint64 now)
{
    // Reads at most what remains of the 39-byte area: with 30 bytes held, wanted is 9, so no
    // message grows past PipeMessageArea.
    char buffer[PipeMessageArea];
    // Reads until the socket would block, the message ends, or the connection fails.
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
    // Posts work to the model's thread with a queued call and blocks the listener until the work
    // finishes or stop abandons it; while stopping it does nothing.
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
    // CLEAR is handed over before the reply is sent, so the store is already empty when the client
    // reads the answer.
    const PipeConversation::Step step = conversation_.answer(pipeMessageText(client.data));
    PipeServerModel *model = &model_;
    if (step.action == PipeConversation::Action::Clear)
        handOver([model] { model->ClearStore(); });
    {
        std::lock_guard lock(mutex_);
        // A copy is kept under mutex_ for lastReply() on other threads.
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
        // The record is copied into the lambda because step is a local value.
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
