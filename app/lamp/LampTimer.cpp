#include "LampTimer.h"

namespace tintor
{

QtLampTimer::QtLampTimer(QObject *parent)
    : LampTimer(parent)
{
    // Forwards the wrapped QTimer's timeout as this object's timeout signal.
    connect(&timer_, &QTimer::timeout, this, &LampTimer::timeout);
}

} // namespace tintor
