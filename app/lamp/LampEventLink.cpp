#include "LampEventLink.h"

#include "LampDriver.h"

#include <QTimer>

namespace tintor
{

bool LampMaskEvents::available() const
{
    return lamp_.lampAvailable();
}

bool LampMaskEvents::takeMask(int state)
{
    if (state == 0) {
        if (offPending_ || shown_ == 0)
            return false;
        offPending_ = true;
        QTimer::singleShot(0, this, [this] {
            if (!offPending_)
                return;
            offPending_ = false;
            shown_ = 0;
            lamp_.consoleReset();
        });
        return false;
    }
    offPending_ = false;
    if (state == shown_)
        return false;
    shown_ = state;
    return true;
}

bool ConsoleLampLink::present() const
{
    return events_.available();
}

void ConsoleLampLink::SetIOStatus(int, int state)
{
    if (!events_.takeMask(state))
        return;
    if (state == LightOk)
        events_.lamp_.jobStarted();
    else if (state == ProductionStop)
        events_.lamp_.continueTimeout();
}

void ConsoleLampLink::programExit()
{
    events_.offPending_ = false;
    events_.shown_ = 0;
    events_.lamp_.programExit();
}

bool AlarmLampLink::lampAvailable() const
{
    return events_.available();
}

void AlarmLampLink::SetIOStatus(int, int mask)
{
    const bool changed = events_.takeMask(mask);
    if (mask == LightAlarm) {
        // The alarms write it only when their status enters alarm. The same mask seen last means
        // the status left alarm while "Lamp ON" was off (nothing written then): a new alarm.
        events_.lamp_.newAlarm();
        return;
    }
    if (!changed)
        return;
    if (mask == LightPrealarm)
        events_.lamp_.statusPreAlarm();
    else if (mask == LightOk)
        events_.lamp_.statusOk();
}

void AlarmLampLink::SetSingleIO(int, int, int) { }

} // namespace tintor
