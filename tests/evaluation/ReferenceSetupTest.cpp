#include "ColourPanels.h"
#include "EvaluationConsoleLink.h"
#include "EvaluationFixture.h"

#include <gtest/gtest.h>

using namespace tintor;
using namespace tintor::test;

namespace
{

// The colour panels' reference set-up on the real evaluation, joined as the console joins them:
// the panels read the measured fields through the evaluation's link and store references there.
class ReferenceSetupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rig.job.averaging = 1; // densities as measured
        rig.job.head(1).strip = 1;
        rig.job.head(1).fieldCount = 20;
        rig.placeField(1, 12, 3, 120, 5, 10);
        rig.evaluation.prepareRun();
        state.headCount = 1;
        state.colourUnits = 8;
        state.jobName = QStringLiteral("Demo");
        panels.setMeasurements(&link);
        panels.setReferenceStore(&link);
    }

    // A reading of field 12 with a bump in the green part of its curve.
    PatchReading shaped(double density, double green) const
    {
        PatchReading r = rig.reading(1, 12, density);
        r.curve[14] = green;
        return r;
    }
    // The colour difference the evaluation drew for the last reading of field 12.
    double lastDeltaE() const
    {
        const int n = rig.evaluation.deltaECount(12, 1);
        return n == 0 ? -1 : rig.evaluation.deltaE(12, 1, n - 1);
    }

    EvaluationRig rig;
    EvaluationConsoleLink link { rig.evaluation };
    ConsoleRunState state;
    ConsoleDisplay display;
    ColourPanels panels { rig.job, state, display, rig.texts };
};

} // namespace

TEST_F(ReferenceSetupTest, SetStoresTheEvaluationsSpectrumAndTheNextReadingIsComparedWithIt)
{
    const PatchReading measured = shaped(125, 900);
    rig.evaluation.AddReading(measured);
    EXPECT_EQ(rig.evaluation.deltaECount(12, 1), 0); // no reference spectrum yet
    rig.evaluation.setCellColour(12, 1, 0x445566);

    panels.slot(3, 1).editText = QStringLiteral("1.25");
    panels.btnSetupColorClick();
    EXPECT_EQ(rig.job.field(1, 12).reference, 125);
    const JobRecipe::SpectralReference &stored = rig.job.field(1, 12).spectrum;
    ASSERT_EQ(stored.pointCount, SpectralPoints);
    EXPECT_DOUBLE_EQ(stored.density[14], 0.9);
    EXPECT_DOUBLE_EQ(stored.density[3], 1.25);
    EXPECT_EQ(rig.job.field(1, 12).colour, 0x445566); // the evaluation's cell colour

    rig.evaluation.AddReading(measured);
    EXPECT_NEAR(lastDeltaE(), 0.0, 1e-9);
    rig.evaluation.AddReading(shaped(125, 300));
    EXPECT_GT(lastDeltaE(), 1.0);
}

TEST_F(ReferenceSetupTest, RefusedSetKeepsTheStoredSpectrum)
{
    rig.evaluation.AddReading(shaped(125, 900));
    panels.slot(3, 1).editText = QStringLiteral("1.25");
    panels.btnSetupColorClick();
    rig.evaluation.AddReading(shaped(125, 300));
    panels.slot(3, 1).editText = QStringLiteral("2.99");
    panels.btnSetupColorClick();
    EXPECT_EQ(rig.job.field(1, 12).reference, 125);
    EXPECT_DOUBLE_EQ(rig.job.field(1, 12).spectrum.density[14], 0.9);
}

TEST_F(ReferenceSetupTest, AutoStoresTheEvaluationsSpectrumAndTheNextReadingIsComparedWithIt)
{
    // An older reference spectrum: the first reading differs from it.
    rig.evaluation.AddReading(shaped(118, 300));
    panels.slot(3, 1).editText = QStringLiteral("1.18");
    panels.btnSetupColorClick();
    const PatchReading measured = shaped(131, 900);
    rig.evaluation.AddReading(measured);
    EXPECT_GT(lastDeltaE(), 1.0);

    panels.takeReferencesAutomatically();
    EXPECT_EQ(rig.job.field(1, 12).reference, 131);
    EXPECT_EQ(panels.slot(3, 1).editText, QStringLiteral("1.31"));
    EXPECT_DOUBLE_EQ(rig.job.field(1, 12).spectrum.density[14], 0.9);

    rig.evaluation.prepareRun(); // a fresh run: the dE history starts empty
    rig.evaluation.AddReading(measured);
    EXPECT_NEAR(lastDeltaE(), 0.0, 1e-9);
}

TEST(ReferenceColourTest, SetAndAutoKeepTheReferenceColourWithoutAStripeView)
{
    // The field's colour from its reference scan; no stripe view draws the run's cells.
    constexpr int32_t scanned = 0x3366CC;
    for (const bool automatic : { false, true }) {
        EvaluationRig rig(nullptr, false);
        rig.job.averaging = 1;
        rig.job.head(1).strip = 1;
        rig.job.head(1).fieldCount = 20;
        rig.placeField(1, 12, 3, 120, 5, 10);
        rig.job.field(1, 12).colour = scanned;
        rig.evaluation.prepareRun();
        ConsoleRunState state;
        state.headCount = 1;
        state.jobName = QStringLiteral("Demo");
        ConsoleDisplay display;
        EvaluationConsoleLink link(rig.evaluation);
        ColourPanels panels(rig.job, state, display, rig.texts);
        panels.setMeasurements(&link);
        panels.setReferenceStore(&link);

        rig.evaluation.AddReading(rig.reading(1, 12, 131));
        EXPECT_EQ(rig.evaluation.cellColour(12, 1), uint32_t(scanned));
        if (automatic) {
            panels.takeReferencesAutomatically();
        } else {
            panels.slot(3, 1).editText = QStringLiteral("1.31");
            panels.btnSetupColorClick();
        }
        EXPECT_EQ(rig.job.field(1, 12).reference, 131) << automatic;
        EXPECT_EQ(rig.job.field(1, 12).colour, scanned) << automatic;
    }
}
