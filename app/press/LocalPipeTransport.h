#pragma once

#include "PipeTransport.h"
#include "PressClock.h"

namespace tintor
{

// Why a connected pipe must not be used: its server runs as another user (the reason names both
// users), or its owner cannot be told. Empty: the server is this program's user's own.
QString pipeOwnerRefusal(int socketDescriptor, const QString &socketPath);

// The pipe as a local socket. A transaction connects, checks that the server runs as this
// program's user (another user's server gets nothing; the call raises an error that says so),
// writes the message, closes its sending side so that the server sees the end of the message at
// once, reads the reply (at most 256 bytes) until the server closes, and closes. The whole transaction has
// one time limit; when it runs out the call fails, so a server that is slow or stalled costs the caller at
// most the limit.
class LocalPipeTransport final : public PipeTransport
{
public:
    static constexpr int DefaultTimeLimitMs = 100;
    static constexpr int ReplyCapacity = 256;

    LocalPipeTransport(QString serverName, const PressClock &clock, int timeLimitMs = DefaultTimeLimitMs);

    PipeCallResult call(const QByteArray &message) override;

    const QString &serverName() const { return serverName_; }
    const QString &socketPath() const { return socketPath_; }

private:
    QString serverName_;
    QString socketPath_;
    const PressClock &clock_;
    int timeLimitMs_;
};

} // namespace tintor
