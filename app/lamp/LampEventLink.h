#pragma once

#include "AlarmLampSwitch.h"
#include "ConsoleOutputs.h"

#include <QObject>

namespace tintor
{

class LampDriver;

// The console and the alarms switch the tower by light masks; the lamp driver takes events.
// These links turn each switching into the one event it stands for, so the tower has one path.
// Both write "all off" before every new mask: that is not an event of its own, and only an "all
// off" that no mask follows in the same turn of the event loop becomes a reset (a pending one ends
// with this object).
class LampMaskEvents : public QObject
{
public:
    explicit LampMaskEvents(LampDriver &lamp) : lamp_(lamp) { }
    bool available() const;
    // state 0: all off (deferred); any other: the pending "all off" is dropped.
    bool takeMask(int state);

protected:
    LampDriver &lamp_;

private:
    bool offPending_ = false;
    int shown_ = -1;
    friend class ConsoleLampLink;
    friend class AlarmLampLink;
};

// The console's masks: 1 a job started or measurements resumed, 6 a production stop, 0 reset.
class ConsoleLampLink final : public ConsoleLamp
{
public:
    static constexpr int LightOk = 0x01;
    static constexpr int ProductionStop = 0x06;

    explicit ConsoleLampLink(LampMaskEvents &events) : events_(events) { }
    bool present() const override;
    void SetIOStatus(int channel, int state) override;
    // Exit: every light off and the library released.
    void programExit();

private:
    LampMaskEvents &events_;
};

// The alarms' masks: 4 alarm, 2 pre-alarm, 1 OK. The acoustic signal follows statusAlarm in the
// driver, so SetSingleIO switches nothing here.
class AlarmLampLink final : public AlarmLampSwitch
{
public:
    static constexpr int LightOk = 0x01;
    static constexpr int LightPrealarm = 0x02;
    static constexpr int LightAlarm = 0x04;

    explicit AlarmLampLink(LampMaskEvents &events) : events_(events) { }
    bool lampAvailable() const override;
    void SetIOStatus(int device, int mask) override;
    void SetSingleIO(int device, int position, int state) override;

private:
    LampMaskEvents &events_;
};

} // namespace tintor
