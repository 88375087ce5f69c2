/*
 * Supplies the head clock from Qt: a millisecond tick counted from the first call, and a wait that
 * keeps serving the event loop until its deadline passes.
 */
#include "HeadClock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>

namespace tintor
{

uint32_t EventLoopHeadClock::tick()
{
    static QElapsedTimer monotonic = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    // The cast keeps the low 32 bits, so the tick wraps after about 49.7 days.
    return static_cast<uint32_t>(monotonic.elapsed());
}

void EventLoopHeadClock::wait(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        const qint64 left = deadline.remainingTime();
        QCoreApplication::processEvents(
            QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, static_cast<int>(left > 0 ? left : 0));
    }
}

} // namespace tintor
