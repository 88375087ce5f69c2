/*
 * Drives ColourPanels through a fixture that gives it a two-head job, fake density readings, a
 * recording log, scripted dialogs and a reference store. The tests then check the edits, job
 * fields and records the panels leave behind. They cover stepping an edit with the up and down
 * buttons, taking typed or automatic reference densities in set-up mode, moving a field between
 * panels, and the refusal when no job is named. Densities are typed with two decimals and kept in
 * the job as hundredths.
 */
#include "ColourPanels.h"

#include "ConsoleTestSupport.h"
#include "LanguageTexts.h"
#include "ShowModeRules.h"

#include <gtest/gtest.h>

using namespace tintor;

namespace
{

// Fake measurements indexed [head - 1][field - 1]. A field counts as measured only while its
// density is above zero, and every spectrum request gets the same two points.
class Measured final : public FieldMeasurements
{
public:
    bool hasMeasuredValues(int field, int head) const override { return density[head - 1][field - 1] > 0; }
    double lastDensity(int field, int head) const override { return density[head - 1][field - 1]; }
    int currentSpectrum(int, int, std::array<int, SpectralPoints> &wavelength,
        std::array<double, SpectralPoints> &values) const override
    {
        wavelength[0] = 400;
        values[0] = 1.0;
        wavelength[1] = 410;
        values[1] = 2.0;
        return 2;
    }
    // Zero-filled, so no field is measured until a test writes a density.
    std::array<std::array<double, PatchSlots>, HeadPositions> density {};
};

// The fields whose reference colour and spectrum the panels asked to store, in order.
class StoredReferences final : public ReferenceSpectrumStore
{
public:
    void StoreReferenceSpectrum(int field, int head) override { stored.emplace_back(field, head); }
    std::vector<std::pair<int, int>> stored;
};

// The fixture names the job, because an empty name makes panel clicks refuse. It also sets the
// four texts the reference log line is built from.
struct PanelsFixture : ::testing::Test {
    PanelsFixture()
    {
        state.headCount = 2;
        state.colourUnits = 8;
        state.jobName = QStringLiteral("Demo");
        job.head(1).fieldCount = 10;
        job.head(2).fieldCount = 10;
        job.head(1).strip = 1;
        job.head(2).strip = 1;
        panels.setMeasurements(&measured);
        panels.setEventLog(&log);
        panels.setDialogs(&dialogs);
        panels.setReferenceStore(&references);
        texts.setMessage(134, QStringLiteral("Reference set:"));
        texts.setMessage(15, QStringLiteral("Head"));
        texts.setMessage(24, QStringLiteral("Field"));
        texts.setMessage(2, QStringLiteral("Unit"));
    }

    void setupMode()
    {
        ShowModeContext context;
        context.jobLoaded = true;
        ApplyShowMode(1, context, display, texts);
    }

    JobRecipe job;
    ConsoleRunState state;
    ConsoleDisplay display;
    LanguageTexts texts;
    // Declared after job, state, display and texts, so those are constructed before the panels
    // that refer to them. The fakes below are handed over only by address, in the constructor
    // body.
    ColourPanels panels { job, state, display, texts };
    Measured measured;
    StoredReferences references;
    test::RecordingLog log;
    test::ScriptedDialogs dialogs;
};

} // namespace

struct StepCase {
    bool up;
    QString before;
    QString after;
};

class UpDown : public PanelsFixture, public ::testing::WithParamInterface<StepCase>
{
};

TEST_P(UpDown, KeepsTheEditInItsRange)
{
    const StepCase c = GetParam();
    // Code 203 selects the edit the test then reads, slot(3, 2), and shows the up and down
    // buttons.
    panels.eColorClick(203);
    EXPECT_TRUE(display.isVisible(ConsoleControl::btnColorUp));
    panels.slot(3, 2).editText = c.before;
    c.up ? panels.btnColorUpClick() : panels.btnColorDownClick();
    EXPECT_EQ(panels.slot(3, 2).editText, c.after);
}

// The edit steps by 0.01 within 0.00 to 2.49. Up from empty starts at 0.01 and down from empty
// jumps to 2.49. Both ends hold, and non-numeric text is left as it is.
INSTANTIATE_TEST_SUITE_P(Limits, UpDown,
    ::testing::Values(StepCase { true, "", "0.01" }, StepCase { true, "2.48", "2.49" },
        StepCase { true, "2.49", "2.49" }, StepCase { true, "abc", "abc" }, StepCase { false, "", "2.49" },
        StepCase { false, "0.00", "0.00" }, StepCase { false, "1.00", "0.99" }));

TEST_F(PanelsFixture, UpAndDownWithoutATargetDoNothing)
{
    panels.btnColorUpClick();
    panels.btnColorDownClick();
    // With no edit selected the buttons have nothing to change.
    EXPECT_TRUE(panels.slot(1, 1).editText.isEmpty());
}

struct SetCase {
    QString text;
    int reference;
    bool taken;
};

class SetReference : public PanelsFixture, public ::testing::WithParamInterface<SetCase>
{
};

TEST_P(SetReference, TakesValuesBelow299)
{
    const SetCase c = GetParam();
    // Places field 5 on unit 3 of head 1, measured at 1.4, with an old reference of 150 that the
    // log line shows as 1.50.
    job.head(1).panelSlots[2] = 5;
    job.field(1, 5).reference = 150;
    measured.density[0][4] = 1.4;
    setupMode();
    panels.slot(3, 1).editText = c.text;
    panels.btnSetupColorClick();
    EXPECT_EQ(job.field(1, 5).reference, c.reference);
    EXPECT_EQ(panels.slot(3, 1).editColour, c.taken ? ConsoleColours::Lime : ConsoleColours::Red);
    if (c.taken) {
        ASSERT_EQ(log.settings.size(), 1);
        EXPECT_EQ(
            log.settings[0], QStringLiteral("Reference set: Head 1 Field 5 Unit 3 (1.50->%1)").arg(c.text));
        EXPECT_EQ(references.stored, (std::vector<std::pair<int, int>> { { 5, 1 } }));
    } else {
        EXPECT_TRUE(log.settings.isEmpty());
        EXPECT_TRUE(references.stored.empty());
        // Refused text stays in the edit until emptyRefusedEdits clears it.
        panels.emptyRefusedEdits();
        EXPECT_TRUE(panels.slot(3, 1).editText.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Values, SetReference,
    ::testing::Values(SetCase { "2.98", 298, true }, SetCase { "2.99", 150, false },
        SetCase { "3.00", 150, false }, SetCase { "-0.10", 150, false }, SetCase { "x", 150, false }));

TEST_F(PanelsFixture, SetLeavesFieldsWithoutMeasurementAlone)
{
    job.head(1).panelSlots[0] = 4;
    setupMode();
    panels.slot(1, 1).editText = QStringLiteral("1.20");
    panels.btnSetupColorClick();
    // Field 4 has no density, so the typed value is ignored and the edit keeps its white colour.
    EXPECT_EQ(job.field(1, 4).reference, 0);
    EXPECT_EQ(panels.slot(1, 1).editColour, ConsoleColours::White);
}

TEST_F(PanelsFixture, MovingAnAssignedFieldEmptiesItsOldPanelForAllHeads)
{
    job.head(2).equalStripe = 1;
    job.head(1).panelSlots[1] = 7; // field 7 on unit 2
    job.head(2).panelSlots[1] = 7;
    // The colour value holds red in its low byte, which is why 0x0000FF paints QColor(255, 0, 0)
    // below.
    job.field(1, 7).colour = 0x0000FF; // red
    job.field(2, 7).colour = 0x00FF00;
    display.show(ConsoleControl::btnOK); // ready state
    panels.setPendingAssignment(7, 1);
    EXPECT_EQ(panels.SelectPanel(5, 1), ColourPanels::SelectOutcome::Assigned);
    // Moving field 7 to unit 5 empties unit 2 for both heads and greys head 1's button there.
    EXPECT_EQ(panels.Sysfield(2, 1), 0);
    EXPECT_EQ(panels.Sysfield(2, 2), 0);
    EXPECT_EQ(panels.slot(2, 1).buttonColour, ConsoleColours::Silver);
    EXPECT_EQ(panels.Sysfield(5, 1), 7);
    EXPECT_EQ(panels.Sysfield(5, 2), 7); // the head with the equal strip follows
    EXPECT_EQ(panels.slot(5, 1).buttonColour, QColor(255, 0, 0));
    EXPECT_EQ(panels.slot(5, 2).buttonColour, QColor(0, 255, 0));
    EXPECT_FALSE(panels.hasPendingAssignment());
    // fieldUnit reads the map built here, so it reflects the move only after BuildFieldColourMap.
    panels.BuildFieldColourMap();
    EXPECT_EQ(panels.fieldUnit(7, 1), 5);
    EXPECT_TRUE(panels.HasAssignedPanels());

    // Without a pending field a click empties the panel.
    EXPECT_EQ(panels.SelectPanel(5, 1), ColourPanels::SelectOutcome::Cleared);
    EXPECT_FALSE(panels.HasAssignedPanels());
}

TEST_F(PanelsFixture, APanelWithoutAJobShowsMessage8)
{
    state.jobName.clear();
    // An empty job name stops the click before any panel changes and informs message 8.
    EXPECT_EQ(panels.btnColorClick(101), ColourPanels::SelectOutcome::NoJob);
    EXPECT_EQ(dialogs.informed, std::vector<int> { 8 });
}

TEST_F(PanelsFixture, AutoTakesEveryMeasuredField)
{
    job.head(1).panelSlots[0] = 2;
    measured.density[0][1] = 1.234;
    measured.density[0][2] = 0.5; // field 3 has no panel but still gets its reference
    setupMode();
    panels.slot(1, 1).editText = QStringLiteral("1.00");
    // Every measured field gets its density in hundredths, so 1.234 gives 123 and 0.5 gives 50.
    // Only the field on a panel updates an edit and writes a log line, with the Auto prefix.
    panels.takeReferencesAutomatically();
    EXPECT_EQ(job.field(1, 2).reference, 123);
    EXPECT_EQ(job.field(1, 3).reference, 50);
    EXPECT_EQ(panels.slot(1, 1).editText, QStringLiteral("1.23"));
    ASSERT_EQ(log.settings.size(), 1);
    EXPECT_EQ(log.settings[0], QStringLiteral("Auto Reference set: Head 1 Field 2 Unit 1 (1.00->1.23)"));
    // Both fields reach the store in field order, including the one without a panel.
    EXPECT_EQ(references.stored, (std::vector<std::pair<int, int>> { { 2, 1 }, { 3, 1 } }));
}
