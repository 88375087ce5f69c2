/*
 * Sends one message over a local socket and reads the reply, all within one time limit measured on
 * the press clock. Socket errors are sorted into Failed, meaning no server or no answer in time,
 * and Raised, which carries the system's error text. A server run by another user is refused
 * before anything is written. The reply is read until the server closes, 256 bytes arrive or the
 * time runs out.
 */
#include "LocalPipeTransport.h"

#include "PipeSocketPlace.h"

#include <QLocalSocket>
#include <sys/socket.h>
#include <unistd.h>

namespace tintor
{

namespace
{

// Errors that only mean "no server answered": the call fails without an error text.
bool isPlainFailure(QLocalSocket::LocalSocketError error)
{
    switch (error) {
    case QLocalSocket::ServerNotFoundError:
    case QLocalSocket::ConnectionRefusedError:
    case QLocalSocket::SocketTimeoutError:
    case QLocalSocket::PeerClosedError:
        return true;
    default:
        return false;
    }
}

PipeCallResult failedCall(const QLocalSocket &socket)
{
    PipeCallResult result;
    // UnknownSocketError counts as a plain failure, without error text.
    if (socket.error() == QLocalSocket::UnknownSocketError || isPlainFailure(socket.error())) {
        result.outcome = PipeCallResult::Outcome::Failed;
    } else {
        result.outcome = PipeCallResult::Outcome::Raised;
        result.errorText = socket.errorString();
    }
    return result;
}

} // namespace

QString pipeOwnerRefusal(int descriptor, const QString &path)
{
    const qint64 peer = pipePeerUser(descriptor);
    // A negative user id means the peer's owner could not be read, and sending is refused in that
    // case too.
    if (peer < 0)
        return QStringLiteral("The owner of the pipe %1 cannot be checked; nothing is sent").arg(path);
    if (peer == ::geteuid())
        return {};
    return QStringLiteral("The pipe %1 is served by user %2, not by this program's user %3; nothing is sent")
        .arg(path, pipeUserName(peer), pipeUserName(::geteuid()));
}

LocalPipeTransport::LocalPipeTransport(QString serverName, const PressClock &clock, int timeLimitMs)
    : serverName_(std::move(serverName))
    , socketPath_(pipeSocketPath(serverName_))
    , clock_(clock)
    , timeLimitMs_(timeLimitMs)
{
}

PipeCallResult LocalPipeTransport::call(const QByteArray &message)
{
    const std::uint32_t start = clock_.tick();
    const auto remaining = [&] {
        // Every wait gets what is left of the one limit: with a limit of 100 ms and 30 spent, 70;
        // past the limit, 0. The unsigned difference stays right across a wrap of the tick.
        const auto spent = static_cast<qint64>(PressClock::elapsed(start, clock_.tick()));
        return static_cast<int>(qMax<qint64>(0, timeLimitMs_ - spent));
    };
    const auto timedOut = [] {
        PipeCallResult result;
        result.outcome = PipeCallResult::Outcome::Failed;
        return result;
    };

    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    // The connect may finish at once; otherwise it waits only for the remaining time.
    if (socket.state() != QLocalSocket::ConnectedState && !socket.waitForConnected(remaining()))
        return socket.error() == QLocalSocket::UnknownSocketError ? timedOut() : failedCall(socket);
    // Whoever listens gets the job's results: only a server of this program's own user.
    if (const QString refusal = pipeOwnerRefusal(static_cast<int>(socket.socketDescriptor()), socketPath_);
        !refusal.isEmpty()) {
        socket.abort();
        PipeCallResult result;
        result.outcome = PipeCallResult::Outcome::Raised;
        result.errorText = refusal;
        return result;
    }

    // A short write counts as a failed call.
    if (socket.write(message) != message.size())
        return failedCall(socket);
    while (socket.bytesToWrite() > 0) {
        const int left = remaining();
        if (left == 0)
            return timedOut();
        if (!socket.waitForBytesWritten(left))
            return socket.error() == QLocalSocket::UnknownSocketError ? timedOut() : failedCall(socket);
    }
    ::shutdown(static_cast<int>(socket.socketDescriptor()), SHUT_WR);

    PipeCallResult result;
    while (result.reply.size() < ReplyCapacity) {
        result.reply += socket.read(ReplyCapacity - result.reply.size());
        if (result.reply.size() >= ReplyCapacity || socket.state() != QLocalSocket::ConnectedState)
            break;
        // A server that answered but keeps the connection open has still answered.
        const int left = remaining();
        if (left == 0) {
            // With the time used up, makes one last check without waiting; any reply already read
            // makes the call Done.
            if (result.reply.isEmpty() && socket.waitForReadyRead(0))
                result.reply += socket.read(ReplyCapacity);
            if (!result.reply.isEmpty())
                break;
            return timedOut();
        }
        if (!socket.waitForReadyRead(left)) {
            // A server that closed has finished its reply, so what is buffered is taken and
            // reading stops.
            if (socket.error() == QLocalSocket::PeerClosedError
                || socket.state() != QLocalSocket::ConnectedState) {
                result.reply += socket.read(ReplyCapacity - result.reply.size());
                break;
            }
            if (socket.error() == QLocalSocket::SocketTimeoutError
                || socket.error() == QLocalSocket::UnknownSocketError)
                continue; // the clock decides whether time is left
            return failedCall(socket);
        }
    }
    socket.abort();
    // Done also covers a server that closed without replying; the reply is then empty.
    result.outcome = PipeCallResult::Outcome::Done;
    return result;
}

} // namespace tintor
