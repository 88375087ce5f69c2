#pragma once

#include "ConsoleOutputs.h"

namespace tintor
{

class AlarmRegistry;

// The alarm registry as the console's alarm list and status light.
class AlarmConsoleLink final : public ConsoleAlarms
{
public:
    explicit AlarmConsoleLink(AlarmRegistry &alarms)
        : alarms_(alarms)
    {
    }

    void setLostHead(int head) override;
    void clearLostHead() override;
    void clearPanelAlarms(int unit, int head) override;
    void clearErrorEntries() override;
    void resetAlarmList() override;
    void refreshStatusLight() override;
    // The update tick: the alarm list keeps an empty row at its end and the buzzer pulse ends on time.
    void keepEmptyLastRow() override;
    bool showStandingLevelOnLamp() override;

private:
    AlarmRegistry &alarms_;
};

} // namespace tintor
