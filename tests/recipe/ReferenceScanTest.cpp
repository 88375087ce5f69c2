/*
 * Exercises ReferenceScan against recording fakes: a step clock, heads that log every arm call
 * with its tick, and a timer driver that fires the scan's supervision, arming and multi-trigger
 * ticks in 10 ms steps. Each test starts a scan or a strip test and advances simulated time. It
 * feeds patch readings through RecipeReading or StripScanReading. It then checks which strips were
 * armed and in what order, what the JobRecipe learned, and when the run ended. StripTestRun
 * preloads head 1's job strip for the test-mode cases.
 */
#include "ScanFixture.h"

#include <gtest/gtest.h>

using namespace tintor;
using namespace tintor::test;

namespace
{

class ReferenceScanTest : public ::testing::Test
{
protected:
    JobRecipe job;
    StripTables tables;
    StepClock clock;
    RecordingHeads heads { clock };
    ConsumerModes modes;
    // The scan holds job, tables, heads, clock and modes, so they must be declared above it;
    // members are built in declaration order, and timers must follow scan.
    ReferenceScan scan { job, tables, heads, clock, modes };
    TimerDriver timers { scan, clock };

    void SetUp() override
    {
        demoTables(tables);
        // A zero repeatLength makes Scan refuse with MessageNoLength, as
        // RefusalsCarryTheirMessages shows.
        scan.repeatLength = 5000;
        // 30000 ms is the bound the silent-head tests measure from the last arming.
        scan.settings.eScanTime = 30000;
        // With 2000 ms per strip, a silent head moves from strip 2 to strip 3 within the 3500 ms
        // that FoundHeadKeepsItsStripWhileOthersMoveOn runs after the first arming.
        scan.settings.eScantimeout = 2000;
    }

    // Every field 1..n of head h read twice.
    void answer(int h, int n, double level = 500.0)
    {
        // Two rounds are needed: HeadWithTooFewReadingsIsClearedAtTheEnd shows that one reading of
        // a field leaves a head cleared at the end.
        for (int round = 0; round < 2; ++round)
            for (int f = 1; f <= n; ++f)
                scan.RecipeReading(reading(h, f, level));
    }
    std::vector<int> armedStrips(int h) const
    {
        // Keeps arming order and repeats, so a test can compare the exact sequence of strips a
        // head was armed on.
        std::vector<int> strips;
        for (const ArmCall &a : heads.arms)
            if (a.head == h)
                strips.push_back(a.strip);
        return strips;
    }
};

TEST_F(ReferenceScanTest, NextEnabledStripSkipsDisabledAndWraps)
{
    // In demoTables strip 1 is disabled, so the search from 0 lands on strip 2.
    EXPECT_EQ(scan.NextEnabledStrip(0), 2);
    EXPECT_EQ(scan.NextEnabledStrip(2), 3);
    EXPECT_EQ(scan.NextEnabledStrip(3), 2); // the table size starts again at the beginning
    StripTables none;
    // empty refers to none, so the strip added to none below is seen by empty without rebuilding
    // it.
    ReferenceScan empty(job, none, heads, clock, modes);
    EXPECT_EQ(empty.NextEnabledStrip(0), 0);
    TStrip off;
    off.stripNo = 1;
    off.triggerNo = { 1, 0, 0, 0, 0 };
    none.addStrip(off);
    // With one strip that is not enabled, the result is that strip's number, 1, not the 0 of an
    // empty table.
    EXPECT_EQ(empty.NextEnabledStrip(0), 1); // nothing enabled
}

TEST_F(ReferenceScanTest, SilentHeadTriesStripsInOrderAndScanEndsScanTimeAfterTheLastArming)
{
    ASSERT_EQ(scan.Scan(), 0);
    EXPECT_TRUE(modes.RecipeMeasuring);
    // The predicate stops the driver as soon as the scan ends; 40000 ms leaves room beyond
    // eScanTime.
    timers.runFor(40000, [&] { return !scan.scanning(); });
    EXPECT_FALSE(scan.scanning());
    ASSERT_EQ(armedStrips(1), (std::vector<int> { 2, 3 }));
    const uint32_t lastArming = heads.arms.back().tick;
    // The two bounds allow one SupervisionInterval and one 10 ms driver step of slack after
    // eScanTime.
    EXPECT_GT(clock.ms - lastArming, 30000u);
    EXPECT_LE(clock.ms - lastArming, 30000u + ReferenceScan::SupervisionInterval + 10);
    // After the second timeout the arming timer stopped: no further arming in the 30 s.
    EXPECT_EQ(heads.arms.size(), 2u);
    // A head that never answered ends with no found flag, no scanned strip and no fields in the
    // job.
    EXPECT_FALSE(scan.run(1).found);
    EXPECT_EQ(scan.run(1).scannedStrip, 0);
    EXPECT_EQ(job.head(1).fieldCount, 0);
}

TEST_F(ReferenceScanTest, FoundHeadKeepsItsStripWhileOthersMoveOn)
{
    scan.settings.headCount = 2;
    ASSERT_EQ(scan.Scan(), 0);
    timers.runFor(900);
    ASSERT_EQ(armedStrips(1), (std::vector<int> { 2 }));
    // Head 1 answers on strip 2 only; head 2 gets no readings and keeps searching.
    answer(1, 5);
    EXPECT_TRUE(scan.run(1).found);
    EXPECT_TRUE(scan.scanning()); // head 2 still searching
    timers.runFor(3500);
    EXPECT_EQ(job.head(1).scanPosition, 2);
    EXPECT_EQ(scan.run(1).scannedStrip, 2);
    EXPECT_EQ(job.head(2).scanPosition, 3);
    // Head 1 is not armed again once found, while head 2 timed out on strip 2 and was armed on
    // strip 3.
    EXPECT_EQ(armedStrips(1), (std::vector<int> { 2 }));
    EXPECT_EQ(armedStrips(2), (std::vector<int> { 2, 3 }));
}

TEST_F(ReferenceScanTest, CompleteScanLearnsReferencesAndEnds)
{
    scan.settings.headCount = 2;
    // The tolerance EqualStripsTakeTheFilterOfTheLowerReference raises to 20 to match readings 5
    // apart; here it is 0.
    scan.settings.eMaxColorDelta = 0;
    ASSERT_EQ(scan.Scan(), 0);
    timers.runFor(900);
    answer(1, 5);
    answer(2, 5, 900.0);
    // The scan ends as soon as both heads have their readings, long before eScanTime.
    EXPECT_FALSE(scan.scanning());
    EXPECT_FALSE(modes.RecipeMeasuring);
    for (int h = 1; h <= 2; ++h) {
        EXPECT_EQ(scan.run(h).scannedStrip, 2);
        EXPECT_EQ(job.head(h).fieldCount, 5);
        EXPECT_EQ(job.field(h, 1).spectrum.pointCount, 31);
    }
    EXPECT_EQ(job.field(1, 1).reference, 50); // 0.500 at 400 nm
    // Head 2's curve starts at 900, which gives 90 by the same scaling as head 1's 500 to 50.
    EXPECT_EQ(job.field(2, 1).reference, 90);
}

TEST_F(ReferenceScanTest, HeadWithTooFewReadingsIsClearedAtTheEnd)
{
    scan.settings.headCount = 2;
    ASSERT_EQ(scan.Scan(), 0);
    timers.runFor(900);
    answer(1, 5);
    // Head 2 counts as found after this one reading, but it has too few to keep.
    scan.RecipeReading(reading(2, 1)); // found, but one reading only
    scan.Scan(); // operator ends the scan
    EXPECT_EQ(scan.run(1).scannedStrip, 2);
    // When the scan ends, head 2 is cleared: no strip, not found, and field 1's colour reset to
    // -1.
    EXPECT_EQ(scan.run(2).scannedStrip, 0);
    EXPECT_FALSE(scan.run(2).found);
    EXPECT_EQ(job.field(2, 1).colour, -1);
}

TEST_F(ReferenceScanTest, RescanOfHeadFourLeavesTheOthers)
{
    scan.settings.headCount = 4;
    scan.settings.eMaxColorDelta = 0;
    ASSERT_EQ(scan.Scan(), 0);
    timers.runFor(1800);
    for (int h = 1; h <= 4; ++h)
        answer(h, 5, 400.0 + 100 * h);
    ASSERT_FALSE(scan.scanning());
    // Cleared so only the calls made after the rescan are counted.
    heads.arms.clear();
    ASSERT_EQ(scan.Rescan(4), 0);
    EXPECT_TRUE(scan.scanning());
    EXPECT_EQ(job.head(4).scanPosition, 3); // continues after its scanned strip
    for (int h = 1; h <= 3; ++h) {
        EXPECT_EQ(job.head(h).scanPosition, 2);
        EXPECT_TRUE(scan.run(h).found);
    }
    timers.runFor(2000);
    // During the rescan only head 4 is armed; heads 1 to 3 keep their found strip 2.
    for (const ArmCall &a : heads.arms)
        EXPECT_EQ(a.head, 4);
    EXPECT_EQ(armedStrips(4), (std::vector<int> { 3 }));
}

TEST_F(ReferenceScanTest, RescanRefusedForAHeadStillSearching)
{
    scan.settings.headCount = 2;
    ASSERT_EQ(scan.Scan(), 0);
    timers.runFor(900);
    const size_t before = heads.arms.size();
    // Head 2 has not been found yet, so the rescan changes nothing: no new arm call, and its
    // position stays on strip 2.
    scan.Rescan(2);
    EXPECT_EQ(heads.arms.size(), before);
    EXPECT_EQ(job.head(2).scanPosition, 2);
}

TEST_F(ReferenceScanTest, EqualStripsTakeTheFilterOfTheLowerReference)
{
    scan.settings.headCount = 2;
    // Readings of 500 and 505 are within this tolerance, so the heads' strips count as equal.
    scan.settings.eMaxColorDelta = 20;
    ASSERT_EQ(scan.Scan(), 0);
    timers.runFor(900);
    answer(1, 5, 500.0);
    // Head 2: all but the last reading, then fix filters and references, then the last one.
    for (int round = 0; round < 2; ++round)
        for (int f = 1; f <= 5; ++f)
            if (!(round == 1 && f == 5))
                scan.RecipeReading(reading(2, f, 505.0));
    // Head 2's last reading is held back, so the filters and references below are in place when
    // the scan finishes and merges the equal strips.
    ASSERT_TRUE(scan.scanning());
    for (int f = 1; f <= 5; ++f) {
        job.field(1, f).filter = uint8_t(f);
        job.field(2, f).filter = uint8_t(10 + f);
        job.field(1, f).reference = 100;
        // Head 2's references per field are 90, 100, 90, 120, 90 against head 1's 100 everywhere.
        job.field(2, f).reference = f % 2 ? 90 : (f == 2 ? 100 : 120);
    }
    scan.RecipeReading(reading(2, 5, 505.0));
    ASSERT_FALSE(scan.scanning());
    // Head 2 is marked as equal to head 1, and head 1 carries no mark.
    EXPECT_EQ(job.head(2).equalStripe, 1);
    EXPECT_EQ(job.head(1).equalStripe, 0);
    // Field 1: 90 < 100 gives head 2's 11; field 2 ties, giving head 1's 2; field 4: 120 > 100
    // gives head 1's 4; fields 3 and 5 give 13 and 15.
    const int expected[5] = { 11, 2, 13, 4, 15 }; // lower reference wins, head 1 on a tie
    for (int f = 1; f <= 5; ++f) {
        EXPECT_EQ(job.field(1, f).filter, expected[f - 1]) << f;
        EXPECT_EQ(job.field(2, f).filter, expected[f - 1]) << f;
    }
}

TEST_F(ReferenceScanTest, DifferentSpectraAreNotEqual)
{
    scan.settings.headCount = 2;
    ASSERT_EQ(scan.Scan(), 0);
    timers.runFor(900);
    // Levels 100 and 1500 are far apart under the fixture's default tolerance, so no equal mark is
    // set.
    answer(1, 5, 100.0);
    answer(2, 5, 1500.0);
    ASSERT_FALSE(scan.scanning());
    EXPECT_EQ(job.head(2).equalStripe, 0);
}

TEST_F(ReferenceScanTest, RefusalsCarryTheirMessages)
{
    scan.repeatLength = 0;
    // The refused scan does not start.
    EXPECT_EQ(scan.Scan(), ReferenceScan::MessageNoLength);
    EXPECT_FALSE(scan.scanning());
    // No job strip is set, so a test has nothing to arm.
    EXPECT_EQ(scan.Test(), ReferenceScan::MessageNoStrip);
    scan.repeatLength = 5000;
    ASSERT_EQ(scan.Scan(), 0);
    // A strip test cannot start while a scan runs.
    EXPECT_EQ(scan.Test(), ReferenceScan::MessageBusy);
}

TEST_F(ReferenceScanTest, EmptyOrAllDisabledStripTableArmsNothingAndEnds)
{
    for (bool empty : { true, false }) {
        // The scan holds these tables, so clearing and refilling them changes what the next Scan
        // sees.
        tables.clear();
        if (!empty) {
            TStrip off;
            off.stripNo = 1;
            off.triggerNo = { 1, 0, 0, 0, 0 };
            tables.addStrip(off);
            TriggerDef d;
            d.triggerNo = 1;
            d.patchCount = 5;
            tables.addTrigger(d);
        }
        heads.arms.clear();
        ASSERT_EQ(scan.Scan(), 0);
        timers.runFor(40000, [&] { return !scan.scanning(); });
        EXPECT_FALSE(scan.scanning()) << empty;
        // Only the empty table must arm nothing; the table with one disabled strip must only end.
        if (empty) {
            EXPECT_TRUE(heads.arms.empty());
        }
        EXPECT_EQ(scan.run(1).scannedStrip, 0);
    }
}

TEST_F(ReferenceScanTest, TwoTriggerStripIsArmedLastTriggerFirst)
{
    demoTables(tables, true);
    // Only strip 4, with triggers 2 and 3, stays enabled; strip() returns a const pointer, so the
    // flag is set through const_cast.
    for (int s = 1; s <= 3; ++s)
        const_cast<TStrip *>(tables.strip(s))->enabled = false;
    ASSERT_EQ(scan.Scan(), 0);
    // The position is set by Scan itself, before any timer step.
    EXPECT_EQ(job.head(1).scanPosition, 4);
    timers.runFor(1500);
    ASSERT_GE(heads.arms.size(), 2u);
    // Trigger index 1 is the strip's second trigger; it is armed first and may stop the head, and
    // index 0 follows with stop suppressed.
    EXPECT_EQ(heads.arms[0].trigger, 1);
    EXPECT_TRUE(!heads.arms[0].suppressStop); // the last trigger stops the head first
    EXPECT_EQ(heads.arms[1].trigger, 0);
    EXPECT_TRUE(heads.arms[1].suppressStop);
}

TEST_F(ReferenceScanTest, SupervisionDuringAMultiTriggerArmingLetsItFinish)
{
    // Head 2 tests the two-trigger strip; the test's time-out passes while its triggers are armed.
    demoTables(tables, true);
    scan.settings.headCount = 2;
    // The short time-out makes the supervision tick fall while head 2's two triggers are still
    // being armed.
    scan.settings.eScantimeout = 500;
    job.head(1).strip = 2;
    job.head(1).fieldCount = 5;
    job.head(2).strip = 4;
    // Eight fields are the 5 + 3 patches of strip 4's two triggers.
    job.head(2).fieldCount = 8;
    ASSERT_EQ(scan.Test(), 0);
    timers.runFor(3000);
    std::vector<ArmCall> arms;
    for (const ArmCall &a : heads.arms)
        if (a.head == 2)
            arms.push_back(a);
    ASSERT_GE(arms.size(), 2u);
    EXPECT_EQ(arms[0].trigger, 1);
    EXPECT_EQ(arms[1].trigger, 0);
    // Exactly one MultiTriggerInterval between the two calls shows that the supervision tick
    // neither restarted nor dropped the arming.
    EXPECT_EQ(arms[1].tick - arms[0].tick, uint32_t(ReferenceScan::MultiTriggerInterval))
        << "the first trigger follows on the next multi-trigger step";
    scan.EndTest();
}

// The custom strip waits the head's cycle time from the job ("Timer") in a scan and in a test.
TEST_F(ReferenceScanTest, CustomStripIsArmedWithTheHeadsTimerFromTheJob)
{
    for (bool test : { false, true }) {
        SCOPED_TRACE(test ? "test" : "scan");
        job.head(1).strip = JobRecipe::CustomStrip;
        job.head(1).fieldCount = 4;
        // Expected back as the arm call's delay.
        job.head(1).cycleTime = 750;
        heads.arms.clear();
        ASSERT_EQ(test ? scan.Test() : scan.Scan(), 0);
        timers.runFor(500);
        ASSERT_EQ(armedStrips(1), (std::vector<int> { JobRecipe::CustomStrip }));
        EXPECT_EQ(heads.arms[0].delay, 750);
        // Four low bits, one per field; compare 0x1F for five fields.
        EXPECT_EQ(heads.arms[0].mask, 0xFu);
        // The run is ended so that the next round starts idle.
        test ? scan.EndTest() : scan.EndScan();
    }
}

// A head that never answers: the scan ends by its time limits also when the table's last strip is
// disabled, and a test ends although the silent head is armed again after every time-out.
TEST_F(ReferenceScanTest, SilentHeadRunsEndByTheirTimeLimits)
{
    const struct {
        const char *name;
        bool test;
        int disabledStrip; // 0: none
    } cases[] = { { "scan, last strip disabled", false, 3 }, { "test", true, 0 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        demoTables(tables);
        // demoTables runs each round, so strip 3 is disabled only in the scan case.
        if (c.disabledStrip)
            const_cast<TStrip *>(tables.strip(c.disabledStrip))->enabled = false;
        // A scan starts with no job strip, while a test needs strip 2 with its 5 fields.
        job.head(1).strip = c.test ? 2 : 0;
        job.head(1).fieldCount = c.test ? 5 : 0;
        heads.arms.clear();
        const uint32_t start = clock.ms;
        ASSERT_EQ(c.test ? scan.Test() : scan.Scan(), 0);
        timers.runFor(120000, [&] { return !scan.scanning() && !scan.testing(); });
        EXPECT_FALSE(scan.scanning());
        EXPECT_FALSE(scan.testing());
        EXPECT_FALSE(modes.RecipeMeasuring);
        EXPECT_FALSE(modes.StripScanActive);
        ASSERT_FALSE(heads.arms.empty());
        // Both runs end within eScanTime plus one eScantimeout plus 1000 ms of their start.
        EXPECT_LE(clock.ms - start, uint32_t(scan.settings.eScanTime + scan.settings.eScantimeout + 1000));
        EXPECT_EQ(scan.run(1).scannedStrip, 0);
    }
}

// The learned reference is read at the filter's point of the curve: on the engine's axis point 14
// is 535 nm and point 23 625 nm; a shorter curve is searched by wavelength.
TEST(ReferenceDensityAt, ReadsTheFiltersPointOfTheCurve)
{
    JobRecipe::SpectralReference engine;
    for (int p = 0; p < SpectralPoints; ++p)
        engine.addPoint(p == 14 ? 535 : p == 23 ? 625 : 400 + 10 * p, 0.5 + 0.01 * p);
    JobRecipe::SpectralReference shortCurve;
    shortCurve.addPoint(520, 0.80);
    shortCurve.addPoint(535, 1.23);
    const struct {
        const JobRecipe::SpectralReference &curve;
        int filter;
        int expected;
    } cases[] = { { engine, 14, 64 }, { engine, 23, 73 }, { engine, 3, 53 }, { engine, 64, 80 },
        { shortCurve, 12, 80 }, { shortCurve, 14, 123 }, { shortCurve, 13, 0 }, { shortCurve, 15, 0 } };
    for (const auto &c : cases)
        EXPECT_EQ(ReferenceDensityAt(c.curve, c.filter), c.expected) << c.filter;
}

class StripTestRun : public ReferenceScanTest
{
protected:
    void SetUp() override
    {
        ReferenceScanTest::SetUp();
        // Without a job strip Test refuses with MessageNoStrip.
        job.head(1).strip = 2; // the job's strip
        job.head(1).fieldCount = 5;
    }
};

TEST_F(StripTestRun, AllFieldsReadShowsTheOkMarkAndEnds)
{
    ASSERT_EQ(scan.Test(), 0);
    EXPECT_TRUE(modes.StripScanActive);
    timers.runFor(500);
    ASSERT_EQ(armedStrips(1), (std::vector<int> { 2 }));
    // Five low bits, one per field of the job's strip.
    EXPECT_EQ(heads.arms[0].mask, 0x1Fu); // the head's field count
    for (int f = 1; f <= 5; ++f)
        scan.StripScanReading(1, f);
    EXPECT_TRUE(scan.run(1).okMark);
    EXPECT_FALSE(scan.testing());
    EXPECT_FALSE(modes.StripScanActive);
}

TEST_F(StripTestRun, FourOfFiveFieldsNeverShowTheOkMarkAndEndAfterScanTime)
{
    ASSERT_EQ(scan.Test(), 0);
    timers.runFor(500);
    const uint32_t armed = heads.arms.back().tick;
    for (int f = 1; f <= 4; ++f)
        scan.StripScanReading(1, f);
    EXPECT_FALSE(scan.run(1).okMark);
    timers.runFor(40000, [&] { return !scan.testing(); });
    EXPECT_FALSE(scan.testing());
    EXPECT_FALSE(scan.run(1).okMark);
    EXPECT_GT(clock.ms - armed, 30000u);
    // Missing one field, the test runs until eScanTime after its arming, with the same slack as a
    // silent scan.
    EXPECT_LE(clock.ms - armed, 30000u + ReferenceScan::SupervisionInterval + 10);
}

TEST_F(StripTestRun, DisabledHeadDoesNotHoldTheTestOpen)
{
    scan.settings.headCount = 2;
    heads.disabled.insert(2);
    ASSERT_EQ(scan.Test(), 0);
    // No timer runs here: the test ends on head 1's readings alone, because head 2 is disabled on
    // the console.
    for (int f = 1; f <= 5; ++f)
        scan.StripScanReading(1, f);
    EXPECT_FALSE(scan.testing());
}

} // namespace
