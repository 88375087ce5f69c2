/*
 * Reads std::chrono::steady_clock and converts its time since epoch to whole milliseconds.
 */
#include "ListenerClock.h"

#include <chrono>

namespace opcserver
{

qint64 SteadyListenerClock::nowMs() const
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

} // namespace opcserver
