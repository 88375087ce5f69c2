/*
 * Tests how the evaluation picks a filter code for a patch from its spectral curve.
 * FilterCandidate is checked alone, with the CMYK rules on curve points 3, 14 and 23 and with the
 * rules for other jobs, and IsFlatSpectrum is checked against spread limits. DetectFilter then
 * runs on a rig to show when the code is stored in the job field: at once with CMYK, from the
 * second measurement without it, passed on to an equal-stripe head, and replaced by the visual
 * code 64 for a flat curve. FieldDensity reads the density for a stored code.
 */
#include "EvaluationFixture.h"
#include "FilterRules.h"

#include <gtest/gtest.h>

using namespace tintor;
using namespace tintor::test;

namespace
{

SpectralCurve ymc(double y, double m, double c)
{
    // A background of 10 everywhere, with the three ink points set on top.
    SpectralCurve d = flatCurve(10);
    d[3] = y;
    d[14] = m;
    d[23] = c;
    return d;
}

struct CmykCase {
    double y, m, c;
    int code;
};

class CmykRules : public ::testing::TestWithParam<CmykCase>
{
};

TEST_P(CmykRules, PickTheInkOfTheCurve)
{
    const CmykCase k = GetParam();
    // The second argument chooses the CMYK rules.
    EXPECT_EQ(FilterCandidate(ymc(k.y, k.m, k.c), true), k.code);
}

INSTANTIATE_TEST_SUITE_P(Cases, CmykRules,
    ::testing::Values(
        // all three below 100: differences of more than 15 decide
        CmykCase { 70, 80, 40, 64 }, // no rule holds
        CmykCase { 60, 80, 40, 14 }, // magenta
        CmykCase { 20, 30, 90, 23 }, // cyan
        CmykCase { 90, 30, 20, 3 }, // yellow
        // strong curves
        CmykCase { 1400, 300, 200, 3 }, // yellow far above both
        CmykCase { 500, 300, 200, 3 }, // largest value
        CmykCase { 1000, 1000, 1000, 64 }, // neutral: yellow and cyan near magenta
        CmykCase { 300, 1000, 400, 14 }, // magenta above 500
        CmykCase { 300, 400, 150, 14 }, // magenta up to 500 with the 110 % rule
        CmykCase { 300, 500, 1200, 23 }, // cyan the largest
        CmykCase { 0, 0, 0, 64 }));

TEST(NonCmykRules, MaximumAt540nmGivesCode14)
{
    SpectralCurve d = flatCurve(20);
    // Point 14 lies at 540 on the standard axis.
    d[13] = 900;
    d[14] = 1000;
    d[15] = 950;
    EXPECT_EQ(FilterCandidate(d, false), 14);
}

TEST(NonCmykRules, StrongestCandidateWinsAndYellowStaysWithoutOne)
{
    SpectralCurve d = flatCurve(20);
    d[22] = 800;
    d[23] = 1200;
    d[24] = 700;
    EXPECT_EQ(FilterCandidate(d, false), 23);
    // Without a distinct peak the code stays 3.
    EXPECT_EQ(FilterCandidate(flatCurve(20), false), 3);
    d = flatCurve(20);
    d[3] = 1500;
    EXPECT_EQ(FilterCandidate(d, false), 3);
}

TEST(FlatSpectrum, FlatZeroAndSaturatedCurves)
{
    EXPECT_TRUE(IsFlatSpectrum(flatCurve(1200), 15));
    EXPECT_TRUE(IsFlatSpectrum(flatCurve(1200), 1));
    // The spread must stay below the limit, so a limit of 0 rejects even a perfectly flat curve.
    EXPECT_FALSE(IsFlatSpectrum(flatCurve(1200), 0));
    EXPECT_TRUE(IsFlatSpectrum(flatCurve(0), 15)); // zero curve divides by 1, spread 0
    EXPECT_FALSE(IsFlatSpectrum(flatCurve(3000), 15)); // 2500 caps the minimum: spread 16.7 %
    EXPECT_TRUE(IsFlatSpectrum(flatCurve(3000), 17));
    SpectralCurve d = flatCurve(1000);
    d[10] = 1200; // spread 200 of 1200 = 16.7 %
    EXPECT_FALSE(IsFlatSpectrum(d, 15));
    EXPECT_TRUE(IsFlatSpectrum(d, 17));
}

class DetectFilterTest : public ::testing::Test
{
protected:
    EvaluationRig rig;
    SpectralAxis axis = standardAxis();
};

TEST_F(DetectFilterTest, WithoutCmykTheCodeIsStoredFromTheSecondMeasurement)
{
    rig.job.cmyk = false;
    rig.job.averaging = 1;
    rig.placeField(1, 5, 1, 100, 5, 10, 0);
    SpectralCurve d = flatCurve(20);
    d[13] = 900;
    d[14] = 1000;
    d[15] = 950;

    // The code is returned for evaluation but not yet written into the job field.
    EXPECT_EQ(rig.evaluation.DetectFilter(1, 5, d, axis), 14);
    EXPECT_EQ(rig.job.field(1, 5).filter, 0); // first measurement: evaluated, not stored

    PatchReading r = rig.reading(1, 5, 0);
    r.curve = d;
    rig.evaluation.AddReading(r);
    // One reading reaches the field's history, yet the filter stays undecided until the second
    // reading.
    ASSERT_EQ(rig.evaluation.history(5, 1).size(), 1);
    EXPECT_EQ(rig.job.field(1, 5).filter, 0);
    rig.evaluation.AddReading(r);
    EXPECT_EQ(rig.job.field(1, 5).filter, 14);
    // a decided code stays whatever the curve
    EXPECT_EQ(rig.evaluation.DetectFilter(1, 5, flatCurve(20), axis), 14);
}

TEST_F(DetectFilterTest, WithCmykTheCodeIsStoredAtOnce)
{
    rig.job.cmyk = true;
    EXPECT_EQ(rig.evaluation.DetectFilter(2, 7, ymc(60, 80, 40), axis), 14);
    EXPECT_EQ(rig.job.field(2, 7).filter, 14);
}

TEST_F(DetectFilterTest, FlatCurveBecomesVisualOnceTheFieldHasAValue)
{
    rig.job.cmyk = false;
    // Unit 0 keeps the field off every panel.
    rig.placeField(1, 9, 0, 100, 5, 10, 0);
    const SpectralCurve flat = flatCurve(1200);
    // The curve's candidate comes back, and the field stays undecided.
    EXPECT_EQ(rig.evaluation.DetectFilter(1, 9, flat, axis), 3);
    EXPECT_EQ(rig.job.field(1, 9).filter, 0);

    PatchReading r = rig.reading(1, 9, 0);
    r.curve = flat;
    rig.evaluation.AddReading(r);
    EXPECT_EQ(rig.job.field(1, 9).filter, 0);
    // the second detection stores the visual code and still evaluates with the candidate
    EXPECT_EQ(rig.evaluation.DetectFilter(1, 9, flat, axis), 3);
    // Only the detection after a recorded reading stores 64, while still returning the candidate;
    // from then on the stored 64 is returned.
    EXPECT_EQ(rig.job.field(1, 9).filter, 64);
    EXPECT_EQ(rig.evaluation.DetectFilter(1, 9, flat, axis), 64);
}

TEST_F(DetectFilterTest, EqualStripeHeadTakesTheCode)
{
    rig.job.cmyk = true;
    rig.job.head(1).equalStripe = 3;
    // Head 1 points at head 3, so the code goes into field 4 of head 3.
    EXPECT_EQ(rig.evaluation.DetectFilter(1, 4, ymc(1400, 300, 200), axis), 3);
    EXPECT_EQ(rig.job.field(3, 4).filter, 3);
    // an equal-stripe entry out of range or pointing at itself is ignored
    rig.job.head(2).equalStripe = 9;
    // 9 is beyond the four heads and 4 points at head 4 itself, so both heads decide for
    // themselves.
    EXPECT_EQ(rig.evaluation.DetectFilter(2, 4, ymc(20, 30, 90), axis), 23);
    rig.job.head(4).equalStripe = 4;
    EXPECT_EQ(rig.evaluation.DetectFilter(4, 4, ymc(20, 30, 90), axis), 23);
}

TEST_F(DetectFilterTest, InvalidStoredCodeIsDecidedAgainAndFieldsOutsideGiveZero)
{
    rig.job.cmyk = true;
    rig.job.field(1, 1).filter = 40; // not a curve index nor visual
    // 40 is rejected as a stored code and the curve decides again.
    EXPECT_EQ(rig.evaluation.DetectFilter(1, 1, ymc(20, 30, 90), axis), 23);
    // Head 0 and field 65 lie outside the job, so 0 comes back.
    EXPECT_EQ(rig.evaluation.DetectFilter(0, 1, ymc(20, 30, 90), axis), 0);
    EXPECT_EQ(rig.evaluation.DetectFilter(1, 65, ymc(20, 30, 90), axis), 0);
}

TEST_F(DetectFilterTest, FieldDensityReadsTheCodeOrTheVisualDensity)
{
    SpectralCurve d = flatCurve(500);
    d[14] = 1234;
    // Code 14 reads point 14 divided by 10: 1234 gives 123.4.
    EXPECT_DOUBLE_EQ(rig.evaluation.FieldDensity(1, 1, d, 14), 123.4);
    EXPECT_NEAR(
        rig.evaluation.FieldDensity(1, 1, flatCurve(500), 64), VisualDensity(flatCurve(500)) / 10.0, 1e-4);
}

} // namespace
