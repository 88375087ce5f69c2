/*
 * Checks the field statistics, the replay path and the density history store. The statistics tests
 * replay readings into one field and compare the running and moving-window mean and variance with
 * values worked by hand. They cover no values, a zero window, very large windows and a restart
 * after clearHistories. The replay test checks the automatic reference, the deviation count, and
 * that a replay reaches no panel or record. The history tests feed the model frame by frame to
 * check the distance of the printed repeats. They then use DensityHistory directly: growth in
 * blocks, clear, and a kept tail over a long run.
 */
#include "EvaluationFixture.h"
#include "MeasurementFrame.h"

#include <gtest/gtest.h>
#include <memory>

using namespace tintor;
using namespace tintor::test;

namespace
{

TEST(FieldStatisticsTest, MovingWindowAgainstHandComputedValues)
{
    EvaluationRig rig;
    EvaluationSettings s = rig.evaluation.settings();
    // maxDevCount is the length of the moving window. Every statistics test here sets it before
    // prepareRun.
    s.maxDevCount = 3;
    rig.evaluation.setSettings(s);
    rig.evaluation.prepareRun();
    rig.job.averaging = 1;
    rig.job.field(2, 6).reference = 120;
    rig.job.field(2, 6).filter = 3;

    struct Step {
        double y, mean, variance, movingMean, movingVariance;
    };
    // Worked by hand with the running formulas; from the fourth value on the moving mean is the
    // mean of the last three values.
    const Step steps[] = {
        { 1.00, 1.0, 0.0, 1.0, 0.0 },
        { 1.20, 1.1, 0.005, 1.1, 0.005 },
        { 1.10, 1.1, 0.0033333333, 1.1, 0.0033333333 },
        { 1.50, 1.2, 0.025, (1.20 + 1.10 + 1.50) / 3, 0.0214814815 },
        { 1.30, 1.22, 0.02128, (1.10 + 1.50 + 1.30) / 3, 0.0181481481 },
        { 0.90, 1.1666666667, 0.0295851852, (1.50 + 1.30 + 0.90) / 3, 0.0551851852 },
    };
    int refreshed = 0;
    for (const Step &step : steps) {
        // Values go in as hundredths, and with depth 1 they are stored as read.
        rig.evaluation.AddReplayReading(rig.reading(2, 6, step.y * 100), 1);
        // Statistics take (field, head), while job.field and rig.reading take (head, field); here
        // both name field 6 of head 2.
        const FieldStatistics &st = rig.evaluation.statistics(6, 2);
        EXPECT_NEAR(st.mean, step.mean, 1e-6) << step.y;
        EXPECT_NEAR(st.variance, step.variance, 1e-6) << step.y;
        EXPECT_NEAR(st.movingMean, step.movingMean, 1e-6) << step.y;
        EXPECT_NEAR(st.movingVariance, step.movingVariance, 1e-6) << step.y;
        // Each replayed reading refreshes the statistics exactly once.
        EXPECT_EQ(rig.log.statisticsRefreshed, ++refreshed);
    }
}

TEST(FieldStatisticsTest, NoValuesGiveZeroAndAZeroWindowIsTakenAsOne)
{
    EvaluationRig rig;
    // No reading has been added, so all the statistics stay 0.
    rig.evaluation.UpdateFieldStatistics(1, 1);
    EXPECT_EQ(rig.evaluation.statistics(1, 1).mean, 0);
    EXPECT_EQ(rig.evaluation.statistics(1, 1).movingVariance, 0);

    EvaluationSettings s = rig.evaluation.settings();
    // With a window of 0 the moving mean equals the last value, 4.0, just as a window of one
    // gives.
    s.maxDevCount = 0;
    rig.evaluation.setSettings(s);
    rig.evaluation.prepareRun();
    rig.job.averaging = 1;
    rig.job.field(1, 1).reference = 100;
    rig.job.field(1, 1).filter = 3;
    for (double y : { 1.0, 2.0, 4.0 })
        rig.evaluation.AddReplayReading(rig.reading(1, 1, y * 100), 1);
    EXPECT_NEAR(rig.evaluation.statistics(1, 1).movingMean, 4.0, 1e-6);
    EXPECT_TRUE(std::isfinite(rig.evaluation.statistics(1, 1).movingVariance));
}

TEST(ReplayTest, AutomaticReferenceAndDeviationCount)
{
    EvaluationRig rig;
    rig.job.averaging = 1;
    JobRecipe::Field &f = rig.job.field(1, 2);
    f.reference = 0;
    f.alarm = 10;
    f.filter = 3;
    // Reference 0 means that the field has none yet, so the replay may set one.
    rig.evaluation.AddReplayReading(rig.reading(1, 2, 130), 10);
    EXPECT_EQ(f.reference, 0); // one value is not enough
    rig.evaluation.AddReplayReading(rig.reading(1, 2, 131), 11);
    // The second reading, 131, becomes the reference.
    EXPECT_EQ(f.reference, 131);
    rig.evaluation.AddReplayReading(rig.reading(1, 2, 141), 12); // at reference + alarm
    rig.evaluation.AddReplayReading(rig.reading(1, 2, 121), 13); // at reference - alarm
    rig.evaluation.AddReplayReading(rig.reading(1, 2, 135), 14);
    // The three counted deviations are 130 against reference 0, then 141 and 121 at the band's
    // edges. 131 and 135 stay inside the band.
    EXPECT_EQ(rig.evaluation.deviationCount(2, 1), 3); // the first reading against reference 0 counts too
    EXPECT_EQ(rig.evaluation.history(2, 1).size(), 5);
    EXPECT_FLOAT_EQ(rig.evaluation.history(2, 1).last(), 1.35f);
    // the replay drives no panel, press or record
    EXPECT_TRUE(rig.panels.panels.empty());
    EXPECT_TRUE(rig.completions.completions.empty());
}

TEST(FieldStatisticsTest, WindowGrowsWithItsReadingsUpToTheWindowAndOne)
{
    struct Case {
        int window;
        int readings;
        qsizetype held;
    };
    // The largest window holds nothing at Run, however many fields there are.
    const Case cases[] = { { MeasurementEvaluation::MaxStatisticsWindow, 0, 0 },
        { MeasurementEvaluation::MaxStatisticsWindow, 7, 7 }, { 3, 2, 2 }, { 3, 4, 4 }, { 3, 50, 4 },
        { 200000, 1, 1 } };
    for (const Case &c : cases) {
        EvaluationRig rig;
        EvaluationSettings s = rig.evaluation.settings();
        s.maxDevCount = c.window;
        rig.evaluation.setSettings(s);
        rig.evaluation.prepareRun();
        rig.job.averaging = 1;
        rig.job.field(1, 4).reference = 100;
        rig.job.field(1, 4).filter = 3;
        for (int i = 0; i < c.readings; ++i)
            rig.evaluation.AddReplayReading(rig.reading(1, 4, 100 + i % 7), 1);
        EXPECT_EQ(rig.evaluation.statisticsValues(4, 1), c.held) << c.window << " " << c.readings;
        // Every other field on heads 1 to 4, fields 1 to 64, must hold nothing. Otherwise a window
        // would be set aside for fields without readings.
        qsizetype others = 0;
        for (int h = 1; h <= 4; ++h)
            for (int f = 1; f <= 64; ++f)
                if (f != 4 || h != 1)
                    others += rig.evaluation.statisticsValues(f, h);
        EXPECT_EQ(others, 0);
    }
}

TEST(FieldStatisticsTest, ReplayFromTheStartAgainRestartsTheMovingStatistics)
{
    // A table replayed to its end and started again gives the statistics of its second pass alone.
    const double first[] = { 1.00, 1.40, 0.90, 1.70, 1.20, 1.60, 0.80 };
    const double second[] = { 1.10, 1.30, 1.50, 1.00, 1.20, 1.40 };
    // The return type is deduced as a value, so the statistics are copied before the rig is freed.
    const auto replayed = [&](bool firstPass) {
        auto rig = std::make_unique<EvaluationRig>();
        EvaluationSettings s = rig->evaluation.settings();
        s.maxDevCount = 3;
        rig->evaluation.setSettings(s);
        rig->evaluation.prepareRun();
        rig->job.averaging = 1;
        rig->job.field(1, 9).reference = 120;
        rig->job.field(1, 9).filter = 3;
        if (firstPass) {
            for (double y : first)
                rig->evaluation.AddReplayReading(rig->reading(1, 9, y * 100), 1);
            // Between the passes the histories are cleared. The second pass must then match a rig
            // that only ever saw the second table.
            rig->evaluation.clearHistories();
        }
        for (double y : second)
            rig->evaluation.AddReplayReading(rig->reading(1, 9, y * 100), 1);
        return rig->evaluation.statistics(9, 1);
    };
    const FieldStatistics again = replayed(true);
    const FieldStatistics fresh = replayed(false);
    EXPECT_NEAR(again.mean, fresh.mean, 1e-9);
    EXPECT_NEAR(again.variance, fresh.variance, 1e-9);
    EXPECT_NEAR(again.movingMean, fresh.movingMean, 1e-9);
    EXPECT_NEAR(again.movingVariance, fresh.movingVariance, 1e-9);
}

// Every frame of every head raises the synchronised repeat count, so with eight patches a repeat it
// runs eight times ahead of the web. A patch's history keeps the distance of the printed repeats:
// six repeats of 0.6 m are 3.0 m between the first and the last reading, as the console shows.
TEST(DensityHistoryTest, DistanceIsThatOfThePrintedRepeats)
{
    auto rig = std::make_unique<EvaluationRig>();
    for (int f = 1; f <= 8; ++f)
        rig->placeField(1, f, f <= 4 ? f : 0, 140, 5, 10, 23);
    // Passes each reading the model hands over to the evaluation, and accepts it.
    struct Feed final : ReadingConsumer {
        MeasurementEvaluation *evaluation = nullptr;
        bool takeReading(const PatchReading &r) override
        {
            evaluation->AddReading(r);
            return true;
        }
    } feed;
    feed.evaluation = &rig->evaluation;
    rig->model.counters.repeatLength = 6000;
    rig->model.setConsumer(ConsumerMode::Measuring, &feed);
    rig->model.modes.Measuring = true;
    // Six repeats of eight patches make 48 frames, all on head 0 with the same repeat counter
    // within a repeat.
    for (int repeat = 1; repeat <= 6; ++repeat)
        for (int patch = 0; patch < 8; ++patch) {
            MeasurementFrame frame;
            frame.head = 0;
            frame.patch = patch;
            frame.repeatCounter = repeat;
            rig->model.BeginFrame(frame);
            rig->model.HandOver(rig->reading(1, patch + 1, 1.4, repeat));
        }
    const DensityHistory &h = rig->evaluation.history(1, 1);
    ASSERT_EQ(h.size(), 6);
    // Six readings are five steps of 0.6 apart, which makes 3.0.
    EXPECT_NEAR(h.at(5).distance - h.at(0).distance, 3.0, 1e-4);
    // The newest point sits at the distance the model gives for its current web position.
    EXPECT_NEAR(h.at(5).distance, rig->model.DistanceOfRepeats(rig->model.counters.webPosition), 1e-3);
}

TEST(DensityHistoryTest, BlocksGrowByTheReadingAndClearKeepsOne)
{
    DensityHistory h;
    // Each point i has msecs i, distance i times 0.5 and hundredths i / 100, filling two blocks
    // and five points more.
    for (int i = 0; i < DensityHistory::BlockPoints * 2 + 5; ++i)
        h.append(static_cast<uint32_t>(i), i * 0.5, i / 100.0);
    EXPECT_EQ(h.size(), DensityHistory::BlockPoints * 2 + 5);
    // Index BlockPoints + 1 lies in the second block, so indexing crosses blocks.
    EXPECT_FLOAT_EQ(h.at(DensityHistory::BlockPoints + 1).distance, (DensityHistory::BlockPoints + 1) * 0.5f);
    EXPECT_EQ(h.at(DensityHistory::BlockPoints * 2 + 4).msecs,
        static_cast<uint32_t>(DensityHistory::BlockPoints * 2 + 4));
    // Three blocks at 12 bytes a point plus a small overhead: memory grows by the block, not by
    // the reading.
    EXPECT_LE(h.memoryBytes(), 3 * DensityHistory::BlockPoints * 12 + 1024);
    h.clear();
    EXPECT_TRUE(h.empty());
    // After clear at most one block stays allocated.
    EXPECT_LE(h.memoryBytes(), DensityHistory::BlockPoints * 12 + 64);
}

// A shift of readings: only the newest points are held (whole blocks), the run's first point and
// the count of all readings stay, and the memory stays that of a few blocks.
TEST(DensityHistoryTest, OverAShiftOnlyTheNewestPointsAreHeld)
{
    DensityHistory h;
    // Only about the newest 5000 points are to be held.
    h.setKeep(5000);
    const int readings = DensityHistory::BlockPoints * 25 + 7;
    for (int i = 0; i < readings; ++i)
        h.append(static_cast<uint32_t>(i + 10), i * 0.5, (i % 300) / 1.0);
    EXPECT_EQ(h.size(), readings);
    // Whole blocks are dropped, so the kept count runs from 5000 up to two blocks more.
    EXPECT_GE(h.kept(), 5000);
    EXPECT_LE(h.kept(), 5000 + 2 * DensityHistory::BlockPoints);
    // The run's first point outlives the dropped blocks.
    EXPECT_EQ(h.first().msecs, 10u);
    EXPECT_FLOAT_EQ(h.first().distance, 0.0f);
    // The points checked are the oldest kept one, the first of the newest 5000 and the newest.
    // Each must still carry the msecs and hundredths it was appended with.
    for (qsizetype i : { h.firstKept(), h.size() - 5000, h.size() - 1 }) {
        EXPECT_EQ(h.at(i).msecs, static_cast<uint32_t>(i + 10)) << i;
        EXPECT_EQ(h.centi(i), static_cast<double>(i % 300)) << i;
    }
    EXPECT_LE(h.memoryBytes(), 4 * (DensityHistory::BlockPoints * 12 + 16));
    h.clear();
    EXPECT_TRUE(h.empty());
    // After clear the next point becomes both the first point and index 0.
    h.append(1, 2, 3);
    EXPECT_EQ(h.first().msecs, 1u);
    EXPECT_EQ(h.at(0).msecs, 1u);
}

} // namespace
