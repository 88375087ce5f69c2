#pragma once

#include "HeadClock.h"
#include "JobRecipe.h"
#include "RecipeOpeners.h"
#include "ReferenceScan.h"
#include "ScanHeadControl.h"
#include "StripTables.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <set>
#include <vector>

namespace tintor::test
{

// A clock whose waits advance the tick at once.
class StepClock final : public HeadClock
{
public:
    uint32_t tick() override { return ms; }
    void wait(int milliseconds) override { ms += uint32_t(milliseconds); }
    QDateTime now() override { return QDateTime(); }
    void advance(uint32_t m) { ms += m; }
    uint32_t ms = 1000;
};

struct ArmCall {
    int head = 0;
    int strip = 0;
    int trigger = 0;
    bool suppressStop = false;
    uint64_t mask = 0;
    uint32_t tick = 0;
    int delay = 0;
};

// Heads as the scan sees them: every call recorded with the clock's tick.
class RecordingHeads final : public ScanHeadControl
{
public:
    explicit RecordingHeads(StepClock &clock)
        : clock_(clock)
    {
    }
    bool present(int head) const override { return !absent.count(head); }
    bool disabledOnConsole(int head) const override { return disabled.count(head) != 0; }
    void openLink() override { ++opened; }
    void stop(int head) override { stops.push_back(head); }
    void arm(int head, int strip, bool suppressStop, const ArmFields &fields) override
    {
        arms.push_back(ArmCall {
            head, strip, int(fields.triggerIndex), suppressStop, fields.patchMask, clock_.ms, fields.delay });
    }
    std::set<int> absent, disabled;
    std::vector<ArmCall> arms;
    std::vector<int> stops;
    int opened = 0;

private:
    StepClock &clock_;
};

// Turns the scan's enabled timers into firings on an injected clock, like QTimer would. With
// pumpEvents, every 10 ms step also lets real events (a head link) run for a moment.
template <typename Clock> class BasicTimerDriver
{
public:
    BasicTimerDriver(ReferenceScan &scan, Clock &clock)
        : scan_(scan)
        , clock_(clock)
    {
    }
    bool pumpEvents = false;

    // Runs the timers for the given milliseconds in 10 ms steps; stops early when until() is true.
    template <typename Until> void runFor(uint32_t ms, Until until)
    {
        const uint32_t end = clock_.tick() + ms;
        while (clock_.tick() < end) {
            clock_.advance(10);
            if (pumpEvents) {
                // The emulator runs in real time: give it 2 ms of real time per 10 ms step.
                QDeadlineTimer step(2);
                while (!step.hasExpired())
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            }
            follow(supervision_, scan_.supervisionEnabled(), ReferenceScan::SupervisionInterval,
                [&] { scan_.SupervisionTick(); });
            follow(
                arming_, scan_.armingEnabled(), ReferenceScan::ArmingInterval, [&] { scan_.ArmingTick(); });
            follow(multi_, scan_.multiTriggerEnabled(), ReferenceScan::MultiTriggerInterval,
                [&] { scan_.MultiTriggerTick(); });
            if (until())
                return;
        }
    }
    void runFor(uint32_t ms)
    {
        runFor(ms, [] { return false; });
    }

private:
    struct State {
        bool on = false;
        uint32_t due = 0;
    };
    template <typename Fire> void follow(State &s, bool enabled, int interval, Fire fire)
    {
        if (!enabled) {
            s.on = false;
            return;
        }
        if (!s.on) {
            s.on = true;
            s.due = clock_.tick() + uint32_t(interval);
            return;
        }
        if (clock_.tick() >= s.due) {
            s.due += uint32_t(interval);
            fire();
        }
    }
    ReferenceScan &scan_;
    Clock &clock_;
    State supervision_, arming_, multi_;
};

using TimerDriver = BasicTimerDriver<StepClock>;

// Strips 1 (disabled), 2 and 3 (enabled), strip s of trigger s; triggers 1 and 2 have 5 patches,
// trigger 3 has 3. Strip 4 has the two triggers 2 and 3.
inline void demoTables(StripTables &tables, bool withTwoTriggerStrip = false)
{
    tables.clear();
    for (int t = 1; t <= 3; ++t) {
        TriggerDef d;
        d.triggerNo = int16_t(t);
        d.patchCount = t == 3 ? 3 : 5;
        d.patchLength = 500;
        d.enabled = true;
        tables.addTrigger(d);
    }
    for (int s = 1; s <= 3; ++s) {
        TStrip strip;
        strip.stripNo = int16_t(s);
        strip.stripName = QStringLiteral("Strip %1").arg(s);
        strip.triggerNo = { s, 0, 0, 0, 0 };
        strip.enabled = s != 1;
        tables.addStrip(strip);
    }
    if (withTwoTriggerStrip) {
        TStrip strip;
        strip.stripNo = 4;
        strip.stripName = QStringLiteral("Two");
        strip.triggerNo = { 2, 3, 0, 0, 0 };
        strip.enabled = true;
        tables.addStrip(strip);
    }
}

inline PatchReading reading(int head, int patch, double level = 500.0)
{
    PatchReading r;
    r.head = head;
    r.patch = patch;
    static constexpr uint32_t Inks[5] = { 0xE0A000u, 0x9000E0u, 0x00E0F0u, 0x202020u, 0x40C080u };
    r.displayColour = Inks[(patch - 1) % 5];
    for (int p = 0; p < SpectralPoints; ++p) {
        r.curve[size_t(p)] = level + 10.0 * p;
        r.axis[size_t(p)] = 400 + 10 * p;
    }
    return r;
}

// A scan that finds head 1 alone on the first enabled strip of the demo tables (5 fields, each read
// twice).
inline void scanHeadOne(ReferenceScan &scan, StepClock &clock)
{
    scan.settings.headCount = 1;
    if (scan.Scan() != 0)
        return;
    TimerDriver timers(scan, clock);
    timers.runFor(500);
    for (int round = 0; round < 2; ++round)
        for (int f = 1; f <= 5; ++f)
            scan.RecipeReading(reading(1, f));
}

// The other subsystems' screens as the recipe editor opens them: every call recorded.
class RecordingScreens final : public RecipeConfigurationOpener,
                               public JobListOpener,
                               public FullScanOpener,
                               public StripSettingsOpener,
                               public FieldEditorOpener
{
public:
    void openConfigurationAfterLogin() override { calls << QStringLiteral("configuration"); }
    void openJobList() override { calls << QStringLiteral("job list"); }
    void openFullScan(bool cmyk) override { calls << QStringLiteral("full scan %1").arg(cmyk); }
    void openStripSettings(int head) override { calls << QStringLiteral("strip settings %1").arg(head); }
    void openFieldEditor(int head, int field) override
    {
        calls << QStringLiteral("field %1/%2").arg(head).arg(field);
    }
    bool fieldEditorShown() const override { return false; }
    bool waitingForSolidField() const override { return false; }
    RecipeOpeners all() { return RecipeOpeners { this, this, this, this, this }; }
    QStringList calls;
};

} // namespace tintor::test
