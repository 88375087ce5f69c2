#include "LocalPipeTransport.h"

#include <QLocalSocket>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#endif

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
    if (socket.error() == QLocalSocket::UnknownSocketError || isPlainFailure(socket.error())) {
        result.outcome = PipeCallResult::Outcome::Failed;
    } else {
        result.outcome = PipeCallResult::Outcome::Raised;
        result.errorText = socket.errorString();
    }
    return result;
}

} // namespace

LocalPipeTransport::LocalPipeTransport(QString serverName, const PressClock &clock, int timeLimitMs)
    : serverName_(std::move(serverName))
    , clock_(clock)
    , timeLimitMs_(timeLimitMs)
{
}

PipeCallResult LocalPipeTransport::call(const QByteArray &message)
{
    const std::uint32_t start = clock_.tick();
    const auto remaining = [&] {
        const auto spent = static_cast<qint64>(PressClock::elapsed(start, clock_.tick()));
        return static_cast<int>(qMax<qint64>(0, timeLimitMs_ - spent));
    };
    const auto timedOut = [] {
        PipeCallResult result;
        result.outcome = PipeCallResult::Outcome::Failed;
        return result;
    };

    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (socket.state() != QLocalSocket::ConnectedState && !socket.waitForConnected(remaining()))
        return socket.error() == QLocalSocket::UnknownSocketError ? timedOut() : failedCall(socket);

    if (socket.write(message) != message.size())
        return failedCall(socket);
    while (socket.bytesToWrite() > 0) {
        const int left = remaining();
        if (left == 0)
            return timedOut();
        if (!socket.waitForBytesWritten(left))
            return socket.error() == QLocalSocket::UnknownSocketError ? timedOut() : failedCall(socket);
    }
#ifdef Q_OS_UNIX
    ::shutdown(static_cast<int>(socket.socketDescriptor()), SHUT_WR);
#endif

    PipeCallResult result;
    while (result.reply.size() < ReplyCapacity) {
        result.reply += socket.read(ReplyCapacity - result.reply.size());
        if (result.reply.size() >= ReplyCapacity || socket.state() != QLocalSocket::ConnectedState)
            break;
        // A server that answered but keeps the connection open has still answered.
        const int left = remaining();
        if (left == 0) {
            if (result.reply.isEmpty() && socket.waitForReadyRead(0))
                result.reply += socket.read(ReplyCapacity);
            if (!result.reply.isEmpty())
                break;
            return timedOut();
        }
        if (!socket.waitForReadyRead(left)) {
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
    result.outcome = PipeCallResult::Outcome::Done;
    return result;
}

} // namespace tintor
