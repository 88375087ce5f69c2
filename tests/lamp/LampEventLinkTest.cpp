// The masks the console and the alarms write, turned into the lamp driver's events: one event per
// change of state, the "all off" before a new mask no event of its own, a lone "all off" a reset.
#include "LampEventLink.h"

#include "FileRegistryStore.h"
#include "LampDriver.h"
#include "LampOptions.h"
#include "LampTimer.h"
#include "Settings.h"
#include "SigTowerLibrary.h"
#include "TestSupport.h"
#include "tests/lamp/LampTestSupport.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace tintor;

namespace
{

class LampEventLinkTest : public ::testing::Test, protected test::SimulatedLamp
{
protected:
    void SetUp() override
    {
        settings.setLampOn(true);
        settings.setLampSoundOn(false);
        towers.simulate("1");
    }

    LampMaskEvents events { lamp };
    ConsoleLampLink console { events };
    AlarmLampLink alarms { events };
};

TEST_F(LampEventLinkTest, MasksBecomeTheirEvents)
{
    ASSERT_TRUE(lamp.start());
    EXPECT_TRUE(console.present());
    EXPECT_TRUE(alarms.lampAvailable());
    QSignalSpy changes(&lamp, &LampDriver::lightsChanged);

    struct Step {
        const char *name;
        bool fromAlarms;
        int mask;
        int lights;
    };
    const Step steps[] = {
        { "run", false, ConsoleLampLink::LightOk, 0x01 },
        { "pre-alarm", true, AlarmLampLink::LightPrealarm, 0x02 },
        { "alarm", true, AlarmLampLink::LightAlarm, 0x04 },
        { "back to OK", true, AlarmLampLink::LightOk, 0x01 },
        { "production stop", false, ConsoleLampLink::ProductionStop, 0x06 },
        { "resumed", false, ConsoleLampLink::LightOk, 0x01 },
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        changes.clear();
        if (s.fromAlarms) {
            alarms.SetIOStatus(1, 0);
            alarms.SetIOStatus(1, s.mask);
        } else {
            console.SetIOStatus(1, 0);
            console.SetIOStatus(1, s.mask);
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(lamp.lights(), s.lights); // the "all off" before the mask did not reset later
        EXPECT_GE(changes.count(), 1); // the driver itself darkens before it lights
    }

    // The same mask again is no change.
    changes.clear();
    alarms.SetIOStatus(1, AlarmLampLink::LightOk);
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.count(), 0);

    // A lone "all off" (Stop, Reset) is the reset.
    console.SetIOStatus(1, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(lamp.lights(), 0);
    EXPECT_EQ(lamp.lightsText(), QStringLiteral("Signal tower: all off"));

    console.SetIOStatus(1, ConsoleLampLink::LightOk);
    console.programExit();
    QCoreApplication::processEvents();
    EXPECT_EQ(lamp.lights(), 0);
}

// The alarms write the lamp only when their status changes and "Lamp ON" is ticked.
TEST_F(LampEventLinkTest, AnAlarmAfterLampOnWasOffAndOnAgainShowsAndSounds)
{
    settings.setLampSoundOn(true);
    ASSERT_TRUE(lamp.start());
    auto statusAlarm = [this] {
        if (settings.lampOn())
            alarms.SetIOStatus(1, AlarmLampLink::LightAlarm);
    };
    auto statusOk = [this] {
        if (settings.lampOn()) {
            alarms.SetIOStatus(1, 0);
            alarms.SetIOStatus(1, AlarmLampLink::LightOk);
        }
    };
    console.SetIOStatus(1, 0);
    console.SetIOStatus(1, ConsoleLampLink::LightOk);
    statusAlarm();
    EXPECT_EQ(lamp.lights(), LampDriver::AlarmLight | LampDriver::SoundSignal);
    timer.advance(LampDriver::alarmSoundMs);
    EXPECT_EQ(lamp.lights(), LampDriver::AlarmLight);

    settings.setLampOn(false);
    statusOk(); // not written: the tower keeps its alarm light
    QCoreApplication::processEvents();
    EXPECT_EQ(lamp.lights(), LampDriver::AlarmLight);

    settings.setLampOn(true);
    const int soundsBefore = timer.starts;
    statusAlarm();
    QCoreApplication::processEvents();
    EXPECT_EQ(lamp.lights(), LampDriver::AlarmLight | LampDriver::SoundSignal);
    EXPECT_EQ(lamp.lightsText(), QStringLiteral("Signal tower: alarm, sound"));
    EXPECT_EQ(towers.lastLevels(), (std::array<int, 5> { 0, 0, 65, 65, 0 })); // alarm and sound
    EXPECT_EQ(timer.starts, soundsBefore + 1);
    timer.advance(LampDriver::alarmSoundMs);
    EXPECT_EQ(lamp.lights(), LampDriver::AlarmLight);

    // The same round with the OK seen: still one sound per alarm.
    statusOk();
    statusAlarm();
    QCoreApplication::processEvents();
    EXPECT_EQ(lamp.lights(), LampDriver::AlarmLight | LampDriver::SoundSignal);
    EXPECT_EQ(timer.starts, soundsBefore + 2);
}

TEST_F(LampEventLinkTest, WithoutATowerNothingIsSwitched)
{
    unsetenv("SIGTOWER_SIMULATE");
    lamp.start();
    EXPECT_FALSE(console.present());
    EXPECT_FALSE(alarms.lampAvailable());
    console.SetIOStatus(1, ConsoleLampLink::LightOk);
    alarms.SetIOStatus(1, AlarmLampLink::LightAlarm);
    console.SetIOStatus(1, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(lamp.lights(), 0);
}

} // namespace
