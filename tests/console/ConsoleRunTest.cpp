// The console's run on the engine: arming against the head emulator on a pseudo-terminal, and the
// supervision of a run on the clock of the test.
#include "ConsoleAssembly.h"
#include "ConsoleCycle.h"
#include "ConsoleTestSupport.h"
#include "FileRegistryStore.h"
#include "FixedWallClock.h"
#include "FrameProcessor.h"
#include "HeadIdentification.h"
#include "HeadLink.h"
#include "HeadPortApi.h"
#include "HeadProtocol.h"
#include "JobColumns.h"
#include "JobRecord.h"
#include "JobRecordRows.h"
#include "LanguageTexts.h"
#include "MeasurementModel.h"
#include "ProgramFolder.h"
#include "ProgramLogs.h"
#include "ServiceStatusBar.h"
#include "TTinDataDm.h"
#include "TtyHeadPort.h"
#include "tests/common/TestContext.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>

using namespace tintor;
using test::ManualTimer;
using test::waitUntil;

namespace
{

class CollectedReadings final : public ReadingSink
{
public:
    void AddReading(const PatchReading &reading) override { readings.push_back(reading); }
    std::set<int> patchesOf(int head) const
    {
        std::set<int> patches;
        for (const PatchReading &r : readings)
            if (r.head == head)
                patches.insert(r.patch);
        return patches;
    }
    std::vector<PatchReading> readings;
};

// Strip 1 has one trigger of 8 patches; strip 2 three triggers of 8, 6 and 4 patches.
void addStrips(StripTables &tables)
{
    const auto trigger = [](int number, int patches, int distance) {
        TriggerDef t;
        t.triggerNo = static_cast<int16_t>(number);
        t.patchCount = patches;
        t.distance = { distance, 0, 0, 0, 0 };
        t.patchLength = 500;
        t.enabled = true;
        return t;
    };
    const auto strip = [](int number, const QString &name, std::array<int, TriggersPerStrip> triggers) {
        TStrip s;
        s.stripNo = static_cast<int16_t>(number);
        s.stripName = name;
        s.triggerNo = triggers;
        s.enabled = true;
        return s;
    };
    tables.addTrigger(trigger(1, 8, 0));
    tables.addTrigger(trigger(2, 8, 0));
    tables.addTrigger(trigger(3, 6, 3000));
    tables.addTrigger(trigger(4, 4, 6000));
    tables.addStrip(strip(1, QStringLiteral("One"), { 1, 0, 0, 0, 0 }));
    tables.addStrip(strip(2, QStringLiteral("Three"), { 2, 3, 4, 0, 0 }));
}

// The console on the engine, with either the emulator's pseudo-terminal or a recording device.
struct ConsoleFixture : ::testing::Test, test::ProtocolStackOn<test::SchedulingClock> {
    explicit ConsoleFixture(bool emulated = false)
        : ProtocolStackOn(emulated ? test::StackDevice::EmulatorTerminal : test::StackDevice::Recording)
    {
        addStrips(model.tables);
        job.clearHeads(5, 9);
        job.paperLength = 1000;
        job.head(1).strip = 1;
        job.head(1).fieldCount = 8;
        job.head(2).strip = 2;
        job.head(2).fieldCount = 18;
        job.head(1).panelSlots[0] = 2;
        job.head(2).panelSlots[1] = 3;
        job.name = QStringLiteral("Demo");
        job.code = QStringLiteral("Demo_261213_140533");
        ConsoleCycle::Outputs outputs;
        outputs.readings = &readings;
        outputs.dialogs = &dialogs;
        outputs.log = &log;
        outputs.lamp = &lamp;
        outputs.alarms = &alarms;
        outputs.jobRows = jobRows.get();
        settings.lamp = true;
        cycle = std::make_unique<ConsoleCycle>(
            job, model, link, protocol, clock, settings, texts, upd, start, multi, outputs);
        cycle->create(0, false, 2, 3);
        for (int message : { 263, 265, 267, 268, 270, 271, 272, 273, 120 })
            texts.setMessage(message, QStringLiteral("M%1").arg(message));
    }

    // The console made again with other outputs.
    void remake(const ConsoleCycle::Outputs &outputs)
    {
        cycle.reset();
        cycle = std::make_unique<ConsoleCycle>(
            job, model, link, protocol, clock, settings, texts, upd, start, multi, outputs);
        cycle->create(0, false, 2, 3);
    }

    void openLink()
    {
        link.setDeviceNumber(1);
        link.OpenLink();
        ASSERT_TRUE(link.connected());
    }

    // The heads that identified themselves after the last reset of the heads.
    void present(bool first, bool second)
    {
        protocol.setHeadPresent(0, first);
        protocol.setHeadPresent(1, second);
    }

    // Shows the console, accepts the job and presses Run; the arming runs to its end.
    void run()
    {
        cycle->show();
        present(true, true);
        cycle->acceptJob(job.name, job.code);
        ASSERT_TRUE(cycle->display().isVisible(ConsoleControl::btnOK));
        runStart = clock.tick();
        cycle->btnOKClick();
        clock.advance(4000);
        ASSERT_FALSE(start.isActive());
    }

    // Arm commands written since the given call index: (tick, head position, trigger index).
    std::vector<std::array<uint32_t, 3>> armsWritten(size_t from = 0) const
    {
        std::vector<std::array<uint32_t, 3>> arms;
        for (size_t i = from; i < port->calls.size(); ++i) {
            const test::PortCall &call = port->calls[i];
            if (call.op == QLatin1String("write") && call.bytes.size() >= 4 && call.bytes[1] == 'E')
                arms.push_back({ call.tick, uint32_t(static_cast<uint8_t>(call.bytes[2])),
                    uint32_t(static_cast<uint8_t>(call.bytes[3])) });
        }
        return arms;
    }

    JobRecipe job;
    FixedConsoleSettings settings;
    LanguageTexts texts;
    ManualTimer upd { clock, 150 };
    ManualTimer start { clock, 400 };
    ManualTimer multi { clock, 250 };
    CollectedReadings readings;
    test::ScriptedDialogs dialogs;
    test::RecordingLog log;
    test::RecordingLamp lamp;
    test::RecordingAlarms alarms;
    std::unique_ptr<JobRows> jobRows;
    std::unique_ptr<ConsoleCycle> cycle;
    uint32_t runStart = 0;
};

struct EmulatedRun : ConsoleFixture {
    EmulatedRun()
        : ConsoleFixture(true)
    {
    }

    // Two emulated heads on the link, the console shown and the job ready; the connect's stops
    // have reached the heads.
    void readyOnTheEmulator()
    {
        ASSERT_TRUE(emulator.start(linkPath(), { "--heads", "2" }));
        link.start();
        ASSERT_TRUE(waitUntil([this] { return link.connected(); }));
        cycle->show();
        present(true, true);
        cycle->acceptJob(job.name, job.code);
        ASSERT_TRUE(waitUntil([this] { return emulator.commands().size() >= 4; }));
    }

    test::HeadEmulatorProcess emulator;
};

} // namespace

TEST_F(EmulatedRun, RunArmsEveryHeadLastTriggerFirstAndFramesOfAllTriggersArrive)
{
    ASSERT_NO_FATAL_FAILURE(readyOnTheEmulator());
    const qsizetype before = emulator.commands().size();
    const size_t callsBefore = port->calls.size();
    runStart = clock.tick();
    cycle->btnOKClick();
    EXPECT_TRUE(cycle->state().jobRunning);
    EXPECT_TRUE(cycle->state().recording);
    clock.advance(4000);
    EXPECT_FALSE(start.isActive());
    EXPECT_FALSE(multi.isActive());

    // The order as the heads received it: head 1's only trigger with its stop, then head 2's
    // triggers 2 (with stop), 1 and 0 (stop suppressed). Masks are the words M4..M1.
    ASSERT_TRUE(waitUntil([&] { return emulator.commands().size() >= before + 6; }));
    EXPECT_EQ(emulator.commands().mid(before, 6),
        (QStringList { "stop 0", "arm 0 0 00000000000000FF", "stop 1", "arm 1 2 000000000000000F",
            "arm 1 1 000000000000003F", "arm 1 0 00000000000000FF" }));

    // The spacing on the clock of the test: head 1 at the first StartTimer tick (400 ms after the
    // link was opened and serviced 100 ms), head 2 one tick later through the multi-trigger timer,
    // whose triggers follow 250 ms apart (an interval spent in the command's own waits is skipped).
    const auto arms = armsWritten(callsBefore);
    ASSERT_EQ(arms.size(), 4u);
    const uint32_t opened = runStart + 100;
    EXPECT_EQ(start.fired.front() - opened, 400u);
    EXPECT_EQ(arms[0][0] - opened, 400u + 180u); // after its stop and the stop's pause
    EXPECT_EQ(multi.fired.front() - opened, 800u + 250u);
    EXPECT_EQ(arms[1][0] - arms[0][0], 1050u - 400u);
    EXPECT_EQ(
        arms[2][0] - (multi.fired.front() + 180u), 400u); // 250 ms skipped in the stop's and arm's waits
    EXPECT_EQ(arms[3][0] - arms[2][0], 250u);

    // Frames of all three triggers of head 2 and of head 1's one trigger arrive.
    ASSERT_TRUE(waitUntil(
        [this] { return readings.patchesOf(2).size() >= 18 && readings.patchesOf(1).size() >= 8; }));
    EXPECT_EQ(*readings.patchesOf(2).rbegin(), 18);
    EXPECT_EQ(*readings.patchesOf(1).rbegin(), 8);
}

TEST_F(EmulatedRun, StopEndsTheRunAndTheJobRow)
{
    QDir().mkpath(logFolder());
    test::TestContext context;
    TTinDataDm dm(context);
    ASSERT_TRUE(dm.create()) << dm.lastError().toStdString();
    const StripTableNumbering numbering(model.tables);
    const test::FixedWallClock wallClock(QDateTime(QDate(2026, 12, 13), QTime(14, 5, 33)));
    JobRecord record(dm.db(), numbering, wallClock);
    JobRecordRows rows(record, job);
    ConsoleCycle::Outputs outputs;
    outputs.readings = &readings;
    outputs.dialogs = &dialogs;
    outputs.log = &log;
    outputs.jobRows = &rows;
    remake(outputs);

    ASSERT_TRUE(emulator.start(linkPath(), { "--heads", "2" }));
    link.start();
    ASSERT_TRUE(waitUntil([this] { return link.connected(); }));
    run();
    ASSERT_TRUE(waitUntil([this] { return readings.readings.size() >= 10; }));

    const auto row = [&dm](const QString &code) {
        QSqlQuery q(dm.db());
        q.prepare(QStringLiteral("select * from Job where Code = ?"));
        q.addBindValue(code);
        return q.exec() && q.next() ? q.record() : QSqlRecord();
    };
    const QString code = job.code;
    ASSERT_FALSE(row(code).isEmpty());
    EXPECT_TRUE(row(code).value(JobColumns::Enddate).isNull());

    dialogs.answer = false;
    cycle->btnStopClick();
    EXPECT_TRUE(cycle->state().jobRunning); // "No" changes nothing
    dialogs.answer = true;
    cycle->btnStopClick();
    EXPECT_EQ(dialogs.asked, (std::vector<int> { 79, 79 }));
    EXPECT_FALSE(cycle->state().jobRunning);
    EXPECT_FALSE(cycle->state().recording);
    EXPECT_TRUE(cycle->display().recipe.isEmpty());
    EXPECT_TRUE(cycle->display().isVisible(ConsoleControl::btnStart));
    EXPECT_EQ(row(code).value(JobColumns::Enddate).toDate(), QDate(2026, 12, 13));
}

TEST_F(ConsoleFixture, RunWithoutAssignedPanelsShowsMessage17AndChangesNothing)
{
    openLink();
    job.head(1).panelSlots = {};
    job.head(2).panelSlots = {};
    cycle->show();
    cycle->acceptJob(job.name, job.code);
    const size_t calls = port->calls.size();
    cycle->btnOKClick();
    EXPECT_EQ(dialogs.informed, std::vector<int> { 17 });
    EXPECT_FALSE(cycle->state().jobRunning);
    EXPECT_FALSE(cycle->state().recording);
    EXPECT_TRUE(cycle->display().isVisible(ConsoleControl::btnOK));
    clock.advance(2000);
    EXPECT_TRUE(armsWritten(calls).empty());
}

TEST_F(ConsoleFixture, StoppedWebNoticeThenAutomaticPause)
{
    openLink();
    run();
    const uint32_t lastData = clock.tick();
    for (HeadState &head : model.heads)
        head.lastDataTick = lastData;
    lamp.calls.clear();
    log.events.clear();

    clock.advance(9900);
    EXPECT_FALSE(cycle->state().paused);
    EXPECT_FALSE(cycle->display().isVisible(ConsoleControl::lCont));
    clock.advance(300); // more than eCont = 10 s without data
    EXPECT_TRUE(cycle->state().paused);
    EXPECT_TRUE(cycle->state().webStopped);
    EXPECT_TRUE(cycle->display().isVisible(ConsoleControl::lCont));
    EXPECT_EQ(cycle->display().contText, QStringLiteral("M273"));
    EXPECT_EQ(cycle->display().statusText, QStringLiteral("M270"));
    EXPECT_EQ(cycle->display().statusColour, ConsoleColours::Orange);
    EXPECT_FALSE(cycle->display().isVisible(ConsoleControl::btnCont));
    EXPECT_EQ(lamp.calls, (std::vector<std::pair<int, int>> { { 1, 0 }, { 1, 6 } }));
    EXPECT_EQ(log.events, QStringList { "M267" });

    clock.advance(20000); // eStop = 30 s
    EXPECT_EQ(cycle->state().pauseRequested, 1);
    EXPECT_TRUE(cycle->state().autoStopLogged);
    EXPECT_EQ(log.events, (QStringList { "M267", "M120", "M267" }));
    EXPECT_TRUE(cycle->display().isVisible(ConsoleControl::btnCont));

    // Continue resumes: the heads are armed again and the notice goes.
    const size_t calls = port->calls.size();
    present(true, true); // identified again after the pause reset them
    cycle->supervisor().btnContClick();
    clock.advance(4000);
    EXPECT_EQ(cycle->state().pauseRequested, 0);
    EXPECT_FALSE(cycle->state().paused);
    EXPECT_EQ(log.events.last(), QStringLiteral("M268"));
    EXPECT_EQ(armsWritten(calls).size(), 4u);
}

TEST_F(ConsoleFixture, DataBeforeTheStopTimeReturnsToMeasuring)
{
    openLink();
    run();
    for (HeadState &head : model.heads)
        head.lastDataTick = clock.tick();
    clock.advance(12000);
    ASSERT_TRUE(cycle->state().webStopped);
    lamp.calls.clear();
    for (HeadState &head : model.heads)
        head.lastDataTick = clock.tick();
    clock.advance(300);
    EXPECT_FALSE(cycle->state().paused);
    EXPECT_FALSE(cycle->state().webStopped);
    // No alarm stands: the lamp turns green.
    EXPECT_EQ(lamp.calls, (std::vector<std::pair<int, int>> { { 1, 0 }, { 1, 1 } }));
    EXPECT_TRUE(cycle->display().isVisible(ConsoleControl::btnCont));
    clock.advance(300);
    EXPECT_EQ(cycle->display().statusText, QStringLiteral(" M272"));
    EXPECT_EQ(cycle->state().pauseRequested, 0);
}

TEST_F(ConsoleFixture, ALaggingHeadIsLookedForOnlyWhileThePauseButtonIsHidden)
{
    openLink();
    run();
    ASSERT_TRUE(cycle->display().isVisible(ConsoleControl::btnCont)); // shown for the whole run
    settings.eCont = 2;
    for (HeadState &head : model.heads)
        head.lastDataTick = clock.tick();
    const auto deliverFirst = [&](uint32_t ms) {
        for (uint32_t done = 0; done < ms; done += 100) {
            model.heads[0].lastDataTick = clock.tick();
            clock.advance(100);
        }
    };
    // Head 2 falls silent while head 1 delivers: with the pause button shown nobody looks for it.
    deliverFirst(10000);
    EXPECT_EQ(cycle->state().headLost[1], 0);
    EXPECT_TRUE(alarms.lost.empty());
    EXPECT_FALSE(cycle->state().paused);

    // Head 1 falls quiet too: the web stands, which hides the pause button, and the lagging head is
    // found (the finding shows the pause button again).
    clock.advance(2100);
    ASSERT_TRUE(cycle->state().webStopped);
    EXPECT_EQ(cycle->state().headLost, (std::array<int, 4> { 0, 1, 0, 0 }));
    EXPECT_TRUE(cycle->display().headLostShown[1]);
    EXPECT_EQ(alarms.lost, std::vector<int> { 2 });

    // Head 1 delivers again: measuring goes on while the lost head's alarm stands, and the lamp
    // keeps showing the alarm instead of turning green.
    lamp.calls.clear();
    deliverFirst(500);
    EXPECT_FALSE(cycle->state().paused);
    EXPECT_TRUE(cycle->display().isVisible(ConsoleControl::btnCont));
    EXPECT_GE(alarms.restoredLamp, 1);
    EXPECT_EQ(std::count(lamp.calls.begin(), lamp.calls.end(), std::pair { 1, 1 }), 0);
    EXPECT_EQ(alarms.lost.size(), 1u); // marked once
}

TEST_F(ConsoleFixture, NoHeadIsMarkedLostWhileThePauseHoldsTheHeads)
{
    openLink();
    run();
    cycle->supervisor().btnContClick(); // operator pause, confirmed
    ASSERT_EQ(cycle->state().pauseRequested, 1);
    present(true, true); // both heads identified again after the pause reset them
    for (HeadState &head : model.heads)
        head.lastDataTick = clock.tick();
    // A frame still on its way from head 1 while head 2 is quiet.
    for (int i = 0; i < 100; ++i) {
        model.heads[0].lastDataTick = clock.tick();
        clock.advance(100);
    }
    EXPECT_EQ(cycle->state().headLost, (std::array<int, 4> { 0, 0, 0, 0 }));
    EXPECT_TRUE(alarms.lost.empty());
}

TEST_F(ConsoleFixture, HeadsAreArmedAgainEveryMinuteWhileTheWebStands)
{
    settings.eStop = 100000; // no automatic pause in this test
    openLink();
    run();
    for (HeadState &head : model.heads)
        head.lastDataTick = clock.tick();
    clock.advance(10500);
    ASSERT_TRUE(cycle->state().webStopped);
    const uint32_t stopped = cycle->state().resendTick;
    const size_t calls = port->calls.size();
    clock.advance(59000);
    EXPECT_TRUE(armsWritten(calls).empty());
    clock.advance(2000);
    auto arms = armsWritten(calls);
    ASSERT_EQ(arms.size(), 2u);
    for (size_t i = 0; i < arms.size(); ++i) {
        EXPECT_EQ(arms[i][1], i); // head positions 0 and 1
        EXPECT_EQ(arms[i][2], 0u); // trigger index 0
        EXPECT_GT(arms[i][0] - stopped, 60000u);
    }
    clock.advance(60000);
    EXPECT_EQ(armsWritten(calls).size(), 4u);
}

TEST_F(ConsoleFixture, ASilentHeadIsMarkedLostAndTakenOutOfSupervision)
{
    openLink();
    cycle->show();
    present(true, false); // head 2 never reports
    clock.advance(5900);
    EXPECT_EQ(cycle->state().headLost[1], 0);
    clock.advance(300);
    EXPECT_EQ(cycle->state().headLost[1], 1);
    EXPECT_TRUE(cycle->display().headLostShown[1]);
    EXPECT_EQ(cycle->state().headLost[0], 0);
    EXPECT_EQ(alarms.lost, std::vector<int> { 2 });
    EXPECT_TRUE(cycle->state().headError);

    cycle->supervisor().lStatusClick();
    EXPECT_EQ(dialogs.asked, std::vector<int> { 170 });
    EXPECT_EQ(cycle->state().headLost[1], 0);
    EXPECT_TRUE(cycle->state().headDisabled[1]);
    EXPECT_FALSE(cycle->display().headLostShown[1]);
    EXPECT_FALSE(cycle->display().headPresentShown[1]);
    clock.advance(10000);
    EXPECT_EQ(alarms.lost.size(), 1u); // out of supervision

    // Reset brings it back under supervision.
    cycle->btnResetClick();
    EXPECT_FALSE(cycle->state().headDisabled[1]);
}

TEST_F(ConsoleFixture, AHeadFoundSilentByTheProtocolIsMarkedLostOnceWithItsErrorText)
{
    settings.checkHeadsStatus = true;
    texts.setMessage(95, QStringLiteral("No data from "));
    texts.setMessage(1, QStringLiteral("head"));
    QStringList errorTexts;
    QObject::connect(
        cycle.get(), &ConsoleCycle::errorTextChanged, [&](const QString &t) { errorTexts << t; });
    cycle->show();
    present(true, true);
    model.heads[0].silenceCounter = 3; // head 1 delivered nothing for three checks
    protocol.TimerHeadsCheckTimer();
    EXPECT_EQ(cycle->state().headLost, (std::array<int, 4> { 1, 0, 0, 0 }));
    EXPECT_TRUE(cycle->display().headLostShown[0]);
    EXPECT_TRUE(cycle->state().headError);
    EXPECT_EQ(alarms.lost, std::vector<int> { 1 });
    EXPECT_EQ(errorTexts, QStringList { QStringLiteral("No data from head 1") });
    for (int i = 0; i < 6; ++i)
        protocol.TimerHeadsCheckTimer(); // head 1 is reported once; head 2 after its fourth check
    EXPECT_EQ(alarms.lost, (std::vector<int> { 1, 2 }));

    // Out of supervision: a later report of the same head changes nothing.
    cycle->state().headLost[0] = 0;
    cycle->state().headDisabled[0] = true;
    cycle->display().headLostShown[0] = false;
    cycle->headFellSilent(0);
    EXPECT_FALSE(cycle->display().headLostShown[0]);
    EXPECT_EQ(alarms.lost.size(), 2u);
}

TEST_F(ConsoleFixture, WithEveryHeadLostTheStatusLightDoesNothing)
{
    openLink();
    cycle->show();
    present(false, false);
    clock.advance(6500);
    ASSERT_EQ(cycle->state().headLost, (std::array<int, 4> { 1, 1, 0, 0 }));
    cycle->supervisor().lStatusClick();
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_FALSE(cycle->state().headDisabled[0]);
}

TEST_F(ConsoleFixture, OperatorPauseStopsTheHeadsAfterConfirmation)
{
    openLink();
    run();
    dialogs.answer = false;
    cycle->supervisor().btnContClick();
    EXPECT_EQ(cycle->state().pauseRequested, 0);
    dialogs.answer = true;
    const size_t calls = port->calls.size();
    cycle->supervisor().btnContClick();
    EXPECT_EQ(cycle->state().pauseRequested, 1);
    EXPECT_EQ(cycle->state().statusLocked, 1);
    EXPECT_EQ(cycle->display().contCaption, QStringLiteral("M263"));
    int stops = 0;
    for (size_t i = calls; i < port->calls.size(); ++i)
        if (port->calls[i].op == QLatin1String("write") && port->calls[i].bytes.size() >= 2
            && port->calls[i].bytes[1] == 'D')
            ++stops;
    EXPECT_GE(stops, 4);
}

TEST_F(ConsoleFixture, StopThatOnlyLeavesTheSetUpTurnsTheWebSupervisionOff)
{
    openLink();
    run();
    cycle->btnColorSetupClick();
    ASSERT_TRUE(cycle->display().isVisible(ConsoleControl::btnSetupColor));
    // No supervision while the set-up is shown.
    clock.advance(12000);
    EXPECT_FALSE(cycle->state().webStopped);

    cycle->btnStopClick();
    EXPECT_TRUE(dialogs.asked.empty()); // leaving the set-up asks nothing
    EXPECT_FALSE(cycle->display().isVisible(ConsoleControl::btnSetupColor));
    EXPECT_TRUE(cycle->display().isVisible(ConsoleControl::btnStop));
    EXPECT_FALSE(cycle->state().jobRunning);
    EXPECT_TRUE(cycle->state().recording); // the heads go on measuring
    for (HeadState &head : model.heads)
        head.lastDataTick = clock.tick();
    clock.advance(40000);
    EXPECT_FALSE(cycle->state().webStopped);
    EXPECT_EQ(cycle->state().pauseRequested, 0);
}

TEST_F(ConsoleFixture, ReadingsReachTheSinkOnlyWhileRecording)
{
    PatchReading reading;
    reading.head = 1;
    reading.patch = 1;
    model.modes.Measuring = true;
    model.HandOver(reading);
    EXPECT_TRUE(readings.readings.empty());
    openLink();
    run();
    model.HandOver(reading);
    EXPECT_EQ(readings.readings.size(), 1u);
}

TEST_F(ConsoleFixture, RecordsNotWrittenShowInTheStatusLineUntilTheyAreWrittenAgain)
{
    openLink();
    run();
    const auto deliver = [&] {
        for (HeadState &head : model.heads)
            head.lastDataTick = clock.tick();
        clock.advance(300);
    };
    deliver();
    ASSERT_EQ(cycle->display().statusText, QStringLiteral(" M272"));
    cycle->state().recordsNotWritten = true;
    deliver();
    EXPECT_EQ(cycle->display().statusText, RunSupervisor::recordsNotWrittenText());
    EXPECT_EQ(cycle->display().statusColour, ConsoleColours::Red);
    cycle->state().recordsNotWritten = false;
    deliver();
    EXPECT_EQ(cycle->display().statusText, QStringLiteral(" M272"));
    EXPECT_EQ(cycle->display().statusColour, ConsoleColours::Lime);
}

// The link goes down (the converter unplugged, the heads' line hung up): the console says so at
// once, not after the silent-head time, keeps saying it while the web counts as stopped, and
// returns to the run's own picture when the link is up again. Each change gives one log line.
TEST_F(ConsoleFixture, ALostHeadLinkIsSaidAtOnceAndSoIsItsReturn)
{
    openLink();
    run();
    QStringList logged;
    QObject::connect(
        cycle.get(), &ConsoleCycle::headLinkLogged, [&logged](const QString &line) { logged << line; });
    for (HeadState &head : model.heads)
        head.lastDataTick = clock.tick();
    clock.advance(300);
    ASSERT_EQ(cycle->display().statusText, QStringLiteral(" M272"));
    ASSERT_TRUE(alarms.lost.empty());

    port->failQueue = true;
    link.ComTimerTimer();
    EXPECT_FALSE(link.connected());
    EXPECT_TRUE(cycle->state().headLinkLost);
    EXPECT_EQ(cycle->display().statusText, RunSupervisor::headLinkLostText());
    EXPECT_EQ(cycle->display().statusColour, ConsoleColours::Red);
    EXPECT_TRUE(cycle->display().headLostShown[0]);
    EXPECT_TRUE(cycle->display().headLostShown[1]);
    EXPECT_EQ(alarms.lost, (std::vector<int> { 1, 2 }));
    EXPECT_EQ(logged, QStringList { QStringLiteral("Head link lost (Device 1): no data from the heads") });

    // The web counts as stopped after the continue time-out; the lost link is what the line says,
    // and the lost-head error is not raised again.
    clock.advance(12000);
    EXPECT_TRUE(cycle->state().webStopped);
    EXPECT_EQ(cycle->display().statusText, RunSupervisor::headLinkLostText());
    EXPECT_EQ(alarms.lost.size(), 2u);
    EXPECT_TRUE(alarms.standing);

    port->failQueue = false;
    link.ConnTimerTimer();
    ASSERT_TRUE(link.connected());
    EXPECT_FALSE(cycle->state().headLinkLost);
    EXPECT_EQ(logged.size(), 2);
    EXPECT_EQ(logged.value(1), QStringLiteral("Head link back (Device 1) after 12.0 s"));
    EXPECT_FALSE(cycle->display().headLostShown[0]);
    EXPECT_FALSE(cycle->display().headLostShown[1]);
    EXPECT_FALSE(alarms.standing);
    // The web is still stopped: its own line again.
    EXPECT_EQ(cycle->display().statusText, QStringLiteral("M270"));
    EXPECT_EQ(cycle->display().statusColour, ConsoleColours::Orange);
    // Frames again: measuring.
    for (HeadState &head : model.heads)
        head.lastDataTick = clock.tick();
    clock.advance(300);
    EXPECT_EQ(cycle->display().statusText, QStringLiteral(" M272"));
    EXPECT_EQ(logged.size(), 2);
}

// Without a job the lost link is said the same way, and the idle line returns with the link.
TEST_F(ConsoleFixture, ALostHeadLinkWithoutAJob)
{
    openLink();
    cycle->show();
    present(true, true);
    clock.advance(300);
    port->failQueue = true;
    link.ComTimerTimer();
    EXPECT_EQ(cycle->display().statusText, RunSupervisor::headLinkLostText());
    clock.advance(3000);
    EXPECT_EQ(cycle->display().statusText, RunSupervisor::headLinkLostText());
    port->failQueue = false;
    link.ConnTimerTimer();
    EXPECT_EQ(cycle->display().statusText, QStringLiteral("M271"));
    EXPECT_EQ(cycle->display().statusColour, ConsoleColours::Lime);
}

TEST_F(ConsoleFixture, ResetLeavesTheStatusLightGray)
{
    openLink();
    run();
    ASSERT_EQ(cycle->display().statusLightColour, ConsoleColours::Lime);
    cycle->btnResetClick();
    EXPECT_EQ(cycle->display().statusLightColour, ConsoleColours::Gray);
    EXPECT_EQ(cycle->display().statusLightText, QStringLiteral("OK"));
}

namespace
{

class CountingConfiguration final : public ConfigurationOpener
{
public:
    bool isOpen() const override { return false; }
    void refreshHeadList() override { }
    void openForHeadAssignment() override { ++opened; }
    void openAfterLogin() override { }
    int opened = 0;
};

} // namespace

TEST_F(ConsoleFixture, AHeadThatAnswersAgainLetsTheHeadAssignmentReachTheConfiguration)
{
    CountingConfiguration configuration;
    HeadIdentification identification; // no head has identified itself at its place
    ConsoleCycle::Outputs outputs;
    outputs.dialogs = &dialogs;
    outputs.alarms = &alarms;
    outputs.configuration = &configuration;
    remake(outputs);
    cycle->setIdentification(&identification);
    openLink();
    cycle->show();
    present(true, false); // head 2 does not answer
    clock.advance(6300);
    ASSERT_EQ(cycle->state().headLost[1], 1);
    ASSERT_TRUE(cycle->state().headError);
    clock.advance(3000);
    EXPECT_EQ(configuration.opened, 0); // the head error holds the assignment back

    const int cleared = alarms.cleared;
    present(true, true); // head 2 answers again
    EXPECT_EQ(cycle->state().headLost[1], 0);
    EXPECT_FALSE(cycle->display().headLostShown[1]);
    EXPECT_FALSE(cycle->state().headError);
    EXPECT_EQ(alarms.cleared, cleared + 1);
    clock.advance(200);
    EXPECT_EQ(configuration.opened, 1); // neither head stands at its place
    clock.advance(3000);
    EXPECT_EQ(configuration.opened, 1);
}

TEST_F(EmulatedRun, StopBeforeEveryHeadIsArmedLeavesNoHeadArmed)
{
    ASSERT_NO_FATAL_FAILURE(readyOnTheEmulator());
    const qsizetype before = emulator.commands().size();
    cycle->btnOKClick();
    clock.advance(300); // the first head is due after 400 ms
    cycle->btnStopClick();
    EXPECT_FALSE(cycle->state().recording);
    EXPECT_FALSE(start.isActive());
    EXPECT_FALSE(multi.isActive());

    // The heads identify themselves again after the stop; time passes on.
    present(true, true);
    clock.advance(4000);
    protocol.SendPositionQuery(0); // a mark after everything the console sent
    ASSERT_TRUE(
        waitUntil([&] { return emulator.commands().mid(before).contains(QStringLiteral("query 0")); }));
    for (const QString &command : emulator.commands().mid(before))
        EXPECT_FALSE(command.startsWith(QStringLiteral("arm"))) << command.toStdString();
}

TEST_F(ConsoleFixture, RunGivesEveryFieldWithoutReferenceItsDefaultWithOrWithoutAPanel)
{
    SpectralColourDefaults defaults(job);
    ConsoleCycle::Outputs outputs;
    outputs.dialogs = &dialogs;
    outputs.colourDefaults = &defaults;
    remake(outputs);
    // Head 1 measures 8 fields, field 2 on a panel; head 2 has no panels on these fields.
    const auto learned = [this](int head, int field, double density) {
        JobRecipe::Field &f = job.field(head, field);
        f.filter = 3; // 430 nm
        for (int i = 0; i < SpectralPoints; ++i)
            f.spectrum.addPoint(400 + 10 * i, i == 3 ? density : 0.1);
    };
    struct Case {
        int head, field, reference;
        bool spectrum;
        int after;
    };
    const Case cases[] = {
        { 1, 1, 0, true, 0 }, // the first field keeps its reference
        { 1, 2, 0, true, 123 }, // on a panel
        { 1, 5, 0, true, 87 }, // without a panel
        { 1, 6, 140, true, 140 }, // a reference of its own stays
        { 1, 7, 0, false, 0 }, // nothing learned: nothing to take
        { 1, 9, 0, true, 0 }, // beyond the head's field count
        { 2, 4, 0, true, 96 }, // the other head, without a panel
    };
    for (const Case &c : cases) {
        job.field(c.head, c.field).reference = c.reference;
        if (c.spectrum)
            learned(c.head, c.field, c.after > 0 ? c.after / 100.0 : 1.11);
    }
    openLink();
    run();
    ASSERT_TRUE(cycle->state().recording);
    for (const Case &c : cases)
        EXPECT_EQ(job.field(c.head, c.field).reference, c.after) << c.head << " " << c.field;
}
