#pragma once

#include "PipeTransport.h"
#include "PressClock.h"

namespace tintor
{

// The pipe as a local socket. A transaction connects, writes the message, closes its sending
// side so that the server sees the end of the message at once, reads the reply (at most 256
// bytes) until the server closes, and closes. The whole transaction has one time limit; when it
// runs out the call fails, so a server that is slow or stalled costs the caller at most the limit.
class LocalPipeTransport final : public PipeTransport
{
public:
    static constexpr int DefaultTimeLimitMs = 100;
    static constexpr int ReplyCapacity = 256;

    LocalPipeTransport(QString serverName, const PressClock &clock, int timeLimitMs = DefaultTimeLimitMs);

    PipeCallResult call(const QByteArray &message) override;

    const QString &serverName() const { return serverName_; }

private:
    QString serverName_;
    const PressClock &clock_;
    int timeLimitMs_;
};

} // namespace tintor
