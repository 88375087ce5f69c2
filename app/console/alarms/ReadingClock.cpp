/*
 * Supplies the real clocks: a steady millisecond tick truncated to 32 bits, which wraps about
 * every 49.7 days, and wall time.
 */
#include "ReadingClock.h"

#include <QDateTime>
#include <chrono>

namespace tintor
{

uint32_t SystemReadingClock::tick() const
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

qint64 SystemReadingClock::msecsSinceEpoch() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace tintor
