/*
 * Maps the console's ConsoleAlarms calls onto the AlarmRegistry, each call forwarding to one or a
 * few registry operations.
 */
#include "AlarmConsoleLink.h"

#include "AlarmRegistry.h"

namespace tintor
{

void AlarmConsoleLink::setLostHead(int head)
{
    alarms_.raiseLostHead(head);
}

void AlarmConsoleLink::clearLostHead()
{
    alarms_.ClearErr(AlarmRegistry::LostHead, 0, 0);
}

void AlarmConsoleLink::clearPanelAlarms(int unit, int head)
{
    AlarmRegistry::PanelSlot &slot = alarms_.panel(unit, head);
    // Both states are read before the slot is reset, because the reset zeroes them. A state of 0
    // means there is nothing to clear.
    const int state = slot.panelState;
    const int second = slot.secondState;
    slot = AlarmRegistry::PanelSlot {};
    if (state != 0)
        alarms_.ClearErr(state, unit, head);
    if (second != 0)
        alarms_.ClearErr(second, unit, head);
}

void AlarmConsoleLink::clearErrorEntries()
{
    for (int a = 1; a <= AlarmRegistry::MaxEntries; ++a)
        alarms_.entry(a).active = false;
}

void AlarmConsoleLink::resetAlarmList()
{
    alarms_.resetConsole();
    // After the reset the list is scrolled to its last row, and that row is kept as the scroll row
    // that AddAlarmRow restores.
    alarms_.alarmList().setTopRow(alarms_.alarmList().lastRow());
    alarms_.alarmList().saveScrollRow(alarms_.alarmList().lastRow());
}

void AlarmConsoleLink::refreshStatusLight()
{
    alarms_.forceStatusRedraw();
    alarms_.UpdateStatusLevel();
}

bool AlarmConsoleLink::showStandingLevelOnLamp()
{
    return alarms_.showStandingLevelOnLamp();
}

void AlarmConsoleLink::keepEmptyLastRow()
{
    alarms_.alarmList().ensureTrailingEmptyRow();
    alarms_.serviceTimers();
}

} // namespace tintor
