/*
 * Pins how the measurement evaluation smooths densities and colour differences. The fixture
 * replays readings at depth 1 to build a field's history. It then switches the averaging depth and
 * asks SmoothDensity what a new value becomes against that history. Densities are written in
 * density units and reach the evaluation as hundredths. The delta-E tests give a field a reference
 * spectrum, push flat curves through UpdateSpectralDeviation and check the smoothing, the cap of
 * twenty values and the case without a reference. The last tests check that steady whole densities
 * stay exact and that clearing the histories keeps the statistics.
 */
#include "EvaluationFixture.h"

#include <gtest/gtest.h>

using namespace tintor;
using namespace tintor::test;

namespace
{

class SmoothingTest : public ::testing::Test
{
protected:
    EvaluationRig rig;

    // Puts densities (density units) into field 1 of head 1 through the replay, which keeps the
    // history without smoothing them (depth 1 leaves values unchanged).
    void history(std::initializer_list<double> values)
    {
        // The depth stays 1 while the history is built; each test raises it only after history
        // returns.
        rig.job.averaging = 1;
        rig.job.field(1, 1).reference = 100;
        rig.job.field(1, 1).filter = 3;
        for (double v : values)
            rig.evaluation.AddReplayReading(rig.reading(1, 1, v * 100), 1);
    }
};

TEST_F(SmoothingTest, DepthThreeAveragesWithTheNearerOfTheLastTwo)
{
    history({ 1.00, 1.20, 1.50 });
    rig.job.averaging = 3;
    // Traced: the new value is 130 and the last two are 150 and 120. 120 is nearer (10 against
    // 20), so the result is (130 + 120) / 2 = 125.
    EXPECT_NEAR(rig.evaluation.SmoothDensity(1, 1, 130), 125, 1e-4);
    // This empties the history so that the same values can be tried in the other order. The result
    // is again 125, because only the last two values count.
    rig.evaluation.prepareRun();
    history({ 1.00, 1.50, 1.20 });
    rig.job.averaging = 3;
    EXPECT_NEAR(rig.evaluation.SmoothDensity(1, 1, 130), 125, 1e-4);
}

TEST_F(SmoothingTest, DepthZeroCountsAsThree)
{
    history({ 1.00, 1.20, 1.50 });
    rig.job.averaging = 0;
    // Same history and value as the depth-three case, so the same 125.
    EXPECT_NEAR(rig.evaluation.SmoothDensity(1, 1, 130), 125, 1e-4);
}

TEST_F(SmoothingTest, ShortHistoriesReturnTheValue)
{
    // Two values are too few for depth 3 and depth 5 alike, so 130 comes back unchanged.
    history({ 1.00, 1.20 });
    rig.job.averaging = 3;
    EXPECT_DOUBLE_EQ(rig.evaluation.SmoothDensity(1, 1, 130), 130);
    rig.job.averaging = 5;
    EXPECT_DOUBLE_EQ(rig.evaluation.SmoothDensity(1, 1, 130), 130);
}

TEST_F(SmoothingTest, DepthFiveCountsTheNewValueTwice)
{
    history({ 0.90, 1.00, 1.10, 1.20, 1.30, 1.40 });
    rig.job.averaging = 5;
    // (2 x 1.60 + 1.40 + 1.30 + 1.20 + 1.10) / 6
    EXPECT_NEAR(rig.evaluation.SmoothDensity(1, 1, 160), (3.20 + 1.40 + 1.30 + 1.20 + 1.10) / 6 * 100, 1e-4);
    // three values and depth 5: k = 3, (2 v + the last two) / 4
    rig.evaluation.prepareRun();
    history({ 1.00, 1.10, 1.20 });
    rig.job.averaging = 5;
    // That is (320 + 120 + 110) / 4 = 137.5 hundredths.
    EXPECT_NEAR(rig.evaluation.SmoothDensity(1, 1, 160), (3.20 + 1.20 + 1.10) / 4 * 100, 1e-4);
}

TEST_F(SmoothingTest, DeltaEAveragesWithTheNearerOfTheLastTwo)
{
    // The reference spectrum has SpectralPoints points from 400 in steps of 10, all at 0.5.
    rig.job.field(1, 2).spectrum.clear();
    for (int i = 0; i < SpectralPoints; ++i)
        rig.job.field(1, 2).spectrum.addPoint(400 + 10 * i, 0.5);
    EXPECT_DOUBLE_EQ(rig.evaluation.SmoothDeltaE(2, 1, 4.0), 4.0); // no history
    const SpectralAxis axis = standardAxis();
    for (double v : { 400.0, 600.0, 700.0 })
        rig.evaluation.UpdateSpectralDeviation(2, 1, flatCurve(v), axis);
    ASSERT_EQ(rig.evaluation.deltaECount(2, 1), 3);
    const double last = rig.evaluation.deltaE(2, 1, 2);
    const double before = rig.evaluation.deltaE(2, 1, 1);
    // x lies a tenth of the way from before to last. The value before is therefore the nearer one,
    // and the two are averaged. A value equal to last is nearest to itself and stays as it is.
    const double x = before + 0.1 * (last - before); // nearer to the one before
    EXPECT_DOUBLE_EQ(rig.evaluation.SmoothDeltaE(2, 1, x), (x + before) / 2);
    EXPECT_DOUBLE_EQ(rig.evaluation.SmoothDeltaE(2, 1, last), last);
}

TEST_F(SmoothingTest, DeltaEHistoryKeepsTwentyValues)
{
    for (int i = 0; i < SpectralPoints; ++i)
        rig.job.field(2, 3).spectrum.addPoint(400 + 10 * i, 0.8);
    const SpectralAxis axis = standardAxis();
    // 25 flat curves give 25 colour differences; only the newest 20 are held, and the charts get
    // the newest one.
    for (int k = 0; k < 25; ++k)
        rig.evaluation.UpdateSpectralDeviation(3, 2, flatCurve(800 + k), axis);
    EXPECT_EQ(rig.evaluation.deltaECount(3, 2), 20);
    EXPECT_GE(rig.charts.lastDeltaE, 0);
    EXPECT_DOUBLE_EQ(rig.charts.lastDeltaE, rig.evaluation.deltaE(3, 2, 19));
    // without a reference spectrum only the current spectrum is kept
    rig.evaluation.UpdateSpectralDeviation(4, 2, flatCurve(800), axis);
    EXPECT_EQ(rig.evaluation.deltaECount(4, 2), 0);
    EXPECT_TRUE(rig.evaluation.hasCurrentSpectrum(4, 2));
}

} // namespace

namespace
{

// A steady density stays that density: smoothing must not lose a hundredth before the cut.
TEST(SteadyDensityTest, WholeDensitiesStayWholeThroughSmoothingAndTheCut)
{
    // Depths 2 and 8 are among the depths tried as well.
    for (int depth : { 1, 2, 3, 5, 8 }) {
        EvaluationRig rig;
        rig.job.averaging = depth;
        rig.placeField(1, 3, 1, 116, 5, 10);
        for (int k = 0; k < 12; ++k)
            rig.evaluation.AddReading(rig.reading(1, 3, 116, k));
        EXPECT_EQ(rig.completions.completions.back().measured, 116) << depth;
        EXPECT_EQ(rig.panels.at(1, 1).deviation, QStringLiteral("0")) << depth;
    }
}

} // namespace

TEST_F(SmoothingTest, TheEndOfAReplayedTableClearsTheHistoriesButKeepsTheStatistics)
{
    history({ 1.00, 1.20, 1.50 });
    ASSERT_EQ(rig.evaluation.history(1, 1).size(), 3);
    const double mean = rig.evaluation.statistics(1, 1).mean;
    // The history empties, but the mean drawn from it before stays.
    rig.evaluation.clearHistories();
    EXPECT_TRUE(rig.evaluation.history(1, 1).empty());
    EXPECT_DOUBLE_EQ(rig.evaluation.statistics(1, 1).mean, mean);
}
