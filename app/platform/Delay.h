#pragma once

namespace tintor
{

// Waits the given number of milliseconds while the event loop keeps running: timers, frames and
// paint events are processed in between. Measured on a monotonic clock, so it waits its full
// time at any point of the clock's range. A quit request during the wait does not end the wait.
void Delay(int milliseconds);

} // namespace tintor
