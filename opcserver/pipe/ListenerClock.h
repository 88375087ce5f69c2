#pragma once

#include <QtGlobal>

namespace opcserver
{

// Monotonic milliseconds for the listener's message limits. Read from the listener's thread;
// a clock that tests move must be safe to read from there.
class ListenerClock
{
public:
    virtual ~ListenerClock() = default;
    virtual qint64 nowMs() const = 0;
};

class SteadyListenerClock final : public ListenerClock
{
public:
    qint64 nowMs() const override;
};

} // namespace opcserver
