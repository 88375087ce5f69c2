#include "HeadClock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTimer>

namespace tintor
{

uint32_t EventLoopHeadClock::tick()
{
    static QElapsedTimer monotonic = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return static_cast<uint32_t>(monotonic.elapsed());
}

void EventLoopHeadClock::wait(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    // Wakes the blocking event wait at the deadline when nothing else happens meanwhile.
    QTimer wakeUp;
    wakeUp.setSingleShot(true);
    wakeUp.setTimerType(Qt::PreciseTimer);
    wakeUp.start(milliseconds);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

} // namespace tintor
