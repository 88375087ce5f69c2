#pragma once

#include <QtGlobal>
#include <cstdint>

namespace tintor
{

// Time as the evaluation and the alarms see it: a monotonic millisecond tick for intervals
// (wrap-safe differences) and the local wall time for history points and list rows.
// Tests install a clock they advance by hand.
class ReadingClock
{
public:
    virtual ~ReadingClock() = default;
    virtual uint32_t tick() const = 0;
    virtual qint64 msecsSinceEpoch() const = 0;

    static uint32_t elapsed(uint32_t from, uint32_t to) { return to - from; }
};

// The real clocks.
class SystemReadingClock final : public ReadingClock
{
public:
    uint32_t tick() const override;
    qint64 msecsSinceEpoch() const override;
};

} // namespace tintor
