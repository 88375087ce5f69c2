#pragma once

#include <QDateTime>
#include <cstdint>

namespace tintor
{

// Time as the head link and protocol see it: a 32-bit millisecond tick (wrap-safe differences),
// the paced waits between commands, and the local time for the panes' stamps.
// Tests install a clock that advances by itself instead of sleeping.
class HeadClock
{
public:
    virtual ~HeadClock() = default;
    virtual uint32_t tick() = 0;
    // Returns after the given milliseconds; the event loop keeps running meanwhile.
    virtual void wait(int milliseconds) = 0;
    virtual QDateTime now() = 0;

    static uint32_t elapsed(uint32_t from, uint32_t to) { return to - from; }
};

// The real clock: a monotonic tick and waits that keep dispatching events until the deadline.
class EventLoopHeadClock final : public HeadClock
{
public:
    uint32_t tick() override;
    void wait(int milliseconds) override;
    QDateTime now() override { return QDateTime::currentDateTime(); }
};

} // namespace tintor
