// The lamp driver with the real libsigtower: missing, present without a tower, and with a
// simulated tower whose reports are read back from its log.
#include "LampDriver.h"

#include "FileRegistryStore.h"
#include "LampOptions.h"
#include "LampTimer.h"
#include "Settings.h"
#include "SigTowerLibrary.h"
#include "TestSupport.h"
#include "tests/lamp/LampTestSupport.h"

#include <QSignalSpy>
#include <array>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <vector>

using namespace tintor;

namespace
{

using Levels = std::array<int, 5>;

// Fixture that gives each test the driver on the real library with simulated towers, a manual
// timer and its own settings folder (from SimulatedLamp); what reached the tower is checked by
// reading the simulated tower's log back.
class LampDriverTest : public ::testing::Test, protected test::SimulatedLamp
{
protected:
    // Lamp and sound start switched on in every test; tests that need otherwise switch them before
    // start or, since the options read the settings at each use, in the middle of a test.
    void SetUp() override
    {
        settings.setLampOn(true);
        settings.setLampSoundOn(true);
    }

    // The count goes into the environment the library reads when it starts, so it must be set
    // before lamp.start().
    void simulate(const char *count) { towers.simulate(count); }

    // One simulated tower, started, with its start-up reports read.
    void startOneTower()
    {
        // A failed ASSERT here returns only from this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE; the closing newReports() swallows the dark start-up report so
        // later calls see only what events wrote.
        simulate("1");
        ASSERT_TRUE(lamp.start());
        newReports();
    }

    std::string logPath() const { return towers.log().toStdString(); }

    // Levels of every "N" report the tower received, in order.
    std::vector<Levels> levelReports() const
    {
        // Rereads the whole log on each call; if the log does not exist yet the stream fails at
        // once and the result is empty, which the tower-less tests rely on.
        std::vector<Levels> result;
        std::ifstream in(logPath());
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            int device = 0;
            std::string id, command;
            // Each log line holds a device number, an id and a command, then the five levels as
            // hex fields.
            fields >> device >> id >> command;
            // Only lines whose command field is 4E carry levels; every other line is skipped.
            if (command != "4E")
                continue;
            Levels levels {};
            for (int &level : levels) {
                std::string hex;
                fields >> hex;
                // Base 16, so a field "64" reads as 100.
                level = std::stoi(hex, nullptr, 16);
            }
            result.push_back(levels);
        }
        return result;
    }

    // Reports received since the last call.
    std::vector<Levels> newReports()
    {
        std::vector<Levels> all = levelReports();
        // min() keeps the start inside the vector if the log holds fewer reports than already
        // seen; e.g. seen 3 and 5 reports in the log returns the last 2 and sets seen to 5.
        std::vector<Levels> fresh(all.begin() + static_cast<long>(std::min(seen, all.size())), all.end());
        seen = all.size();
        return fresh;
    }

    // Number of level reports already handed out by newReports().
    size_t seen = 0;
};

// Expected five-channel levels: one channel at 100 for a single light, two at 65 where two outputs
// share a state (alarm with sound, pre-alarm with alarm for production stop).
constexpr Levels dark { 0, 0, 0, 0, 0 };
constexpr Levels ok { 100, 0, 0, 0, 0 };
constexpr Levels preAlarm { 0, 100, 0, 0, 0 };
constexpr Levels alarm { 0, 0, 100, 0, 0 };
constexpr Levels alarmSounding { 0, 0, 65, 65, 0 };
constexpr Levels productionStop { 0, 65, 65, 0, 0 };

// Every event that switches the lights to a state of the run.
void everyStateEvent(LampDriver &lamp)
{
    // Only checks that nothing reaches the tower or the timer; the order of calls leaves no state
    // worth asserting.
    lamp.statusAlarm();
    lamp.statusPreAlarm();
    lamp.statusOk();
    lamp.jobStarted();
    lamp.continueTimeout();
    lamp.measurementsResumed();
    lamp.machineStopTimeout();
}

void everyEvent(LampDriver &lamp)
{
    // Adds the timer callback, reset and exit so the no-tower tests reach every entry point;
    // programExit comes last because it releases the library.
    everyStateEvent(lamp);
    lamp.AlarmTimerTimer();
    lamp.consoleReset();
    lamp.programExit();
}

TEST_F(LampDriverTest, WithoutTheLibraryEverythingRunsAndNothingShows)
{
    // A path inside the empty temporary home, so loading fails and every later event must be a
    // no-op without a tower.
    SigTowerLibrary missing(home.file(QStringLiteral("nowhere/libsigtower.so")));
    LampDriver driver(missing, options, timer);
    EXPECT_FALSE(driver.start());
    EXPECT_FALSE(missing.loaded());
    EXPECT_FALSE(driver.lampAvailable());
    everyEvent(driver);
    EXPECT_EQ(timer.starts, 0);
    EXPECT_EQ(driver.lightsText(), QStringLiteral("No signal tower"));
}

TEST_F(LampDriverTest, ALibraryWithoutTheEntryPointsIsNotUsed)
{
    // A library that loads but lacks the tower entry points; loaded() being false afterwards shows
    // the driver did not keep it.
    SigTowerLibrary other(QStringLiteral("libz.so.1"));
    LampDriver driver(other, options, timer);
    EXPECT_FALSE(driver.start());
    EXPECT_FALSE(other.loaded());
    everyEvent(driver);
}

TEST_F(LampDriverTest, WithoutATowerEverythingRunsAndNothingShows)
{
    // With zero towers the library loads and start() succeeds, yet no tower is available and no
    // level report is ever written.
    simulate("0");
    EXPECT_TRUE(lamp.start());
    EXPECT_TRUE(library.loaded());
    EXPECT_EQ(lamp.towerCount(), 0);
    EXPECT_FALSE(lamp.lampAvailable());
    everyEvent(lamp);
    EXPECT_TRUE(levelReports().empty());
    EXPECT_EQ(timer.starts, 0);
}

TEST_F(LampDriverTest, StartSetsUpTheFirstTowerDark)
{
    simulate("2");
    // The spy is created before start() so it catches the change emitted while starting.
    QSignalSpy changes(&lamp, &LampDriver::lightsChanged);
    EXPECT_TRUE(lamp.start());
    EXPECT_TRUE(lamp.lampAvailable());
    EXPECT_EQ(lamp.towerCount(), 2);
    // With two towers only one start-up report appears, one dark report.
    EXPECT_EQ(newReports(), (std::vector<Levels> { dark }));
    EXPECT_EQ(lamp.lightsText(), QStringLiteral("Signal tower: all off"));
    EXPECT_FALSE(changes.isEmpty());
}

TEST_F(LampDriverTest, ATowerWhoseDescriptorCannotBeReadIsReportedAndNotCounted)
{
    const QString reason
        = QStringLiteral("simulated tower 1: report descriptor cannot be read (Permission denied)");
    struct Case {
        const char *towers;
        int count;
        const char *text;
    };
    // With one tower the unreadable tower leaves none and the text carries the reason; with two,
    // one tower remains usable while towerProblem() still reports the reason.
    const Case cases[] = {
        { "1", 0, "Signal tower left out: " },
        { "2", 1, "Signal tower: all off" }, // the next tower is tower 1
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.towers);
        simulate(c.towers);
        // Set before start() in each round because the library reads it when searching for towers.
        setenv("SIGTOWER_SIMULATE_UNREADABLE", "1", 1);
        QSignalSpy changes(&lamp, &LampDriver::lightsChanged);
        ASSERT_TRUE(lamp.start());
        EXPECT_EQ(lamp.towerCount(), c.count);
        EXPECT_EQ(lamp.lampAvailable(), c.count > 0);
        EXPECT_EQ(lamp.towerProblem(), reason);
        const QString text = QString::fromLatin1(c.text) + (c.count == 0 ? reason : QString());
        EXPECT_EQ(lamp.lightsText(), text);
        ASSERT_FALSE(changes.isEmpty());
        EXPECT_EQ(changes.last().at(0).toString(), text);
        lamp.statusAlarm();
        // With a usable tower the log gains the dark start-up report plus the alarm and its sound;
        // without one it gains nothing.
        EXPECT_EQ(newReports().size(), c.count == 0 ? 0u : 3u); // dark at start, alarm, sounding
        // Reset and a read of the reports leave the next round starting from dark with nothing
        // unread.
        lamp.consoleReset();
        newReports();
    }

    // Searched again with the tower readable: nothing left to report.
    unsetenv("SIGTOWER_SIMULATE_UNREADABLE");
    // A new start with the variable gone searches again and clears the earlier problem.
    simulate("1");
    ASSERT_TRUE(lamp.start());
    EXPECT_TRUE(lamp.lampAvailable());
    EXPECT_TRUE(lamp.towerProblem().isEmpty());
}

TEST_F(LampDriverTest, EachEventSwitchesItsLights)
{
    // The cases run one after another on the same lamp, so each begins in the state the previous
    // one left.
    ASSERT_NO_FATAL_FAILURE(startOneTower());
    struct Case {
        const char *name;
        void (LampDriver::*event)();
        std::vector<Levels> reports;
        int lights;
        const char *text;
    };
    // Every state switch writes a dark report before its own levels, and reset writes only the
    // dark one; the masks show production stop as the pre-alarm and alarm bits together (0x02 +
    // 0x04 = 0x06).
    const Case cases[] = {
        { "pre-alarm", &LampDriver::statusPreAlarm, { dark, preAlarm }, 0x02, "Signal tower: pre-alarm" },
        { "OK", &LampDriver::statusOk, { dark, ok }, 0x01, "Signal tower: OK" },
        { "job started", &LampDriver::jobStarted, { dark, ok }, 0x01, "Signal tower: OK" },
        { "continue time-out", &LampDriver::continueTimeout, { dark, productionStop }, 0x06,
            "Signal tower: production stop" },
        { "resumed", &LampDriver::measurementsResumed, { dark, ok }, 0x01, "Signal tower: OK" },
        { "machine stop", &LampDriver::machineStopTimeout, { dark, productionStop }, 0x06,
            "Signal tower: production stop" },
        { "reset", &LampDriver::consoleReset, { dark }, 0x00, "Signal tower: all off" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        (lamp.*c.event)();
        EXPECT_EQ(newReports(), c.reports);
        EXPECT_EQ(lamp.lights(), c.lights);
        EXPECT_EQ(lamp.lightsText(), QString::fromLatin1(c.text));
    }
    // None of these events sounds, so the alarm timer is never started.
    EXPECT_EQ(timer.starts, 0);
}

TEST_F(LampDriverTest, APersistingAlarmSoundsOnceForOneSecond)
{
    ASSERT_NO_FATAL_FAILURE(startOneTower());
    lamp.statusAlarm();
    // Unlike the other state events, the alarm is written without a dark report first: its light,
    // then light with sound.
    EXPECT_EQ(newReports(), (std::vector<Levels> { alarm, alarmSounding }));
    EXPECT_EQ(lamp.lightsText(), QStringLiteral("Signal tower: alarm, sound"));
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 1000);

    // After 999 of the 1000 ms a repeated alarm writes nothing and does not restart the timer; the
    // last millisecond fires it and the sound is switched off, leaving the alarm light (0x04).
    timer.advance(999);
    lamp.statusAlarm(); // the console reports the same alarm again: nothing changes
    EXPECT_TRUE(newReports().empty());
    timer.advance(1);
    EXPECT_EQ(newReports(), (std::vector<Levels> { alarm }));
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(lamp.lights(), 0x04);

    // The alarm persists: no more sound however long it lasts.
    lamp.statusAlarm();
    // The timer is no longer active, so advancing it fires nothing and starts stays at 1.
    timer.advance(60000);
    EXPECT_TRUE(newReports().empty());
    EXPECT_EQ(timer.starts, 1);

    // Leaving alarm and coming back sounds it again.
    lamp.statusPreAlarm();
    lamp.statusAlarm();
    // Pre-alarm darkens and lights, and the new alarm sounds again with a second timer start.
    EXPECT_EQ(newReports(), (std::vector<Levels> { dark, preAlarm, alarm, alarmSounding }));
    timer.advance(1000);
    EXPECT_EQ(newReports(), (std::vector<Levels> { alarm }));
    EXPECT_EQ(timer.starts, 2);
}

TEST_F(LampDriverTest, AnAlarmWithinTheSoundingSecondDoesNotRestartIt)
{
    ASSERT_NO_FATAL_FAILURE(startOneTower());
    lamp.statusAlarm();
    timer.advance(400);
    lamp.statusPreAlarm();
    lamp.statusAlarm();
    // The second alarm, 400 ms into the sounding, writes only its light; the running timer is not
    // restarted and still ends the sound at 400 + 600 = 1000 ms.
    EXPECT_EQ(newReports(), (std::vector<Levels> { alarm, alarmSounding, dark, preAlarm, alarm }));
    timer.advance(600);
    EXPECT_EQ(newReports(), (std::vector<Levels> { alarm }));
    EXPECT_EQ(timer.starts, 1);
}

TEST_F(LampDriverTest, WithoutLampSoundTheAlarmIsSilent)
{
    settings.setLampSoundOn(false);
    ASSERT_NO_FATAL_FAILURE(startOneTower());
    lamp.statusAlarm();
    // Without sound the alarm is written alone, yet the timer still runs and its timeout writes
    // the alarm levels once more.
    EXPECT_EQ(newReports(), (std::vector<Levels> { alarm }));
    EXPECT_TRUE(timer.isActive());
    timer.advance(1000);
    EXPECT_EQ(newReports(), (std::vector<Levels> { alarm })); // switching the silent output off
    EXPECT_EQ(lamp.lightsText(), QStringLiteral("Signal tower: alarm"));
}

TEST_F(LampDriverTest, WithLampOnOffOnlyTheResetSwitches)
{
    ASSERT_NO_FATAL_FAILURE(startOneTower());
    lamp.statusOk();
    newReports();
    // Switched off after start; the driver picks it up at its next event without being restarted.
    settings.setLampOn(false); // read at each use
    everyStateEvent(lamp);
    EXPECT_TRUE(newReports().empty());
    EXPECT_EQ(timer.starts, 0);
    EXPECT_EQ(lamp.lightsText(), QStringLiteral("Signal tower: OK"));
    // Reset is the one event still written while the lamp is off.
    lamp.consoleReset();
    EXPECT_EQ(newReports(), (std::vector<Levels> { dark }));
    EXPECT_EQ(lamp.lightsText(), QStringLiteral("Signal tower: all off"));
}

TEST_F(LampDriverTest, TheSoundEndsEvenWhenLampOnWasSwitchedOff)
{
    ASSERT_NO_FATAL_FAILURE(startOneTower());
    lamp.statusAlarm();
    newReports();
    settings.setLampOn(false);
    timer.advance(1000);
    // The timeout still switches the sound off although the lamp setting was turned off meanwhile.
    EXPECT_EQ(newReports(), (std::vector<Levels> { alarm }));
}

TEST_F(LampDriverTest, ProgramExitSwitchesOffAndReleasesTheLibrary)
{
    simulate("1");
    ASSERT_TRUE(lamp.start());
    lamp.statusAlarm();
    // Swallows the dark start-up, alarm and sound reports so only the exit's report remains.
    newReports();
    lamp.programExit();
    EXPECT_EQ(newReports(), (std::vector<Levels> { dark }));
    EXPECT_FALSE(library.loaded());
    EXPECT_FALSE(lamp.lampAvailable());
    EXPECT_FALSE(timer.isActive());
    everyEvent(lamp); // nothing left to call
    EXPECT_TRUE(newReports().empty());
}

TEST_F(LampDriverTest, AnUnpluggedTowerStaysDarkAndIsShownSo)
{
    simulate("1");
    // The tower stops answering after the library's fourth call to it, so later events reach no
    // tower.
    setenv("SIGTOWER_SIMULATE_UNPLUG_AFTER", "4", 1); // probe, start, lights off, then gone
    ASSERT_TRUE(lamp.start());
    lamp.statusOk();
    lamp.statusAlarm();
    timer.advance(1000);
    // All reports, not just new ones: the start-up dark report is the only one the tower ever got.
    EXPECT_EQ(levelReports(), (std::vector<Levels> { dark }));
    EXPECT_EQ(lamp.lightsText(), QStringLiteral("Signal tower not answering"));
}

TEST_F(LampDriverTest, TheLibraryIsFoundBesideTheProgram)
{
    // The test program lives in the same folder as the built library.
    SigTowerLibrary beside;
    EXPECT_TRUE(beside.Load());
    // Canonical paths make the comparison independent of symlinks and relative spellings.
    EXPECT_EQ(QFileInfo(beside.loadedFile()).canonicalFilePath(),
        QFileInfo(test::binFile(QStringLiteral("libsigtower.so"))).canonicalFilePath());
    // Minor starts at -1 so the check shows the call really wrote it.
    int major = 0, minor = -1;
    EXPECT_EQ(beside.GetLibVersion(&major, &minor), 0);
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 0);
}

TEST_F(LampDriverTest, TheEnvironmentNamesAnotherFile)
{
    qputenv("TINTOR_SIGTOWER_LIBRARY", "/nonexistent/libsigtower.so");
    SigTowerLibrary named(SigTowerLibrary::fileNameFromEnvironment());
    // The path was read when the object was built, so unsetting the variable here keeps it out of
    // later tests without changing what Load() tries.
    qunsetenv("TINTOR_SIGTOWER_LIBRARY");
    EXPECT_FALSE(named.Load());
}

} // namespace
