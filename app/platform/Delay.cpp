/*
 * Slices the wait into event-loop passes of at most 10 ms each, so a negative delay returns after
 * one pass.
 */
#include "Delay.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace tintor
{

void Delay(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds < 0 ? 0 : milliseconds);
    do {
        const qint64 left = deadline.remainingTime();
        QCoreApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(left > 10 ? 10 : left));
    } while (!deadline.hasExpired());
}

} // namespace tintor
