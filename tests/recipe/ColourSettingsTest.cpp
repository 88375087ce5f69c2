/*
 * Exercises the per-field colour settings window against a job recipe held in the fixture.
 * LoadField copies one field of a head into the window, and the Choose and Set calls change the
 * window's pending values. Ok either writes those values back into the job or returns a message
 * number while the job stays untouched. Lines the window emits through settingsLine are collected,
 * so a test can check what a successful Ok logs. The patch type lock and the waiting for a solid
 * field are driven through the same object, and SolidFieldClicked ends the wait.
 */
#include "ColourSettings.h"

#include <gtest/gtest.h>

using namespace tintor;

namespace
{

// Head 1 with 6 fields: 1 and 2 solid, 3 a halftone of 1; a flat spectrum per field.
class ColourSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Heads are cleared before head 1 is filled, so the field settings below are not
        // overwritten.
        job.clearHeads(3, 5);
        job.head(1).strip = 1;
        job.head(1).fieldCount = 6;
        for (int f = 1; f <= 6; ++f) {
            JobRecipe::Field &field = job.field(1, f);
            field.solidField = f;
            field.filter = 23;
            field.prealarm = 3;
            field.alarm = 5;
            // Field 3's flat curve (0.6) lies below that of its solid field 1 (1.4), which gives
            // it a tone value when it loads as a halftone.
            for (int j = 0; j < SpectralPoints; ++j)
                field.spectrum.addPoint(400 + 10 * j, f == 3 ? 0.6 : 1.4);
        }
        // Only field 3 relates to another field; every other field is its own solid field and
        // loads as solid.
        job.field(1, 3).solidField = 1;
        settings.headCount = 1;
        // Every emitted line is kept in lines, so a refused Ok can be checked to have logged
        // nothing.
        QObject::connect(&settings, &ColourSettings::settingsLine, [this](const QString &l) { lines << l; });
    }
    JobRecipe job;
    ColourSettings settings { job };
    QStringList lines;
};

TEST_F(ColourSettingsTest, StoredReferenceIsShownWhateverTheCurveGives)
{
    // The reference is stored in hundredths: 145 is shown as "1.45" even though the flat curve
    // gives 1.40.
    job.field(1, 2).reference = 145;
    ASSERT_TRUE(settings.LoadField(1, 2));
    EXPECT_FALSE(settings.halftone());
    EXPECT_EQ(settings.referenceEntries().value(settings.referenceIndex()), QStringLiteral("1.45"));
    EXPECT_EQ(settings.captions(), (std::array<int, 3> { 275, 276, 277 }));
    // Without a stored reference the curve's density at the filter.
    ASSERT_TRUE(settings.LoadField(1, 1));
    EXPECT_EQ(settings.referenceEntries().value(settings.referenceIndex()), QStringLiteral("1.40"));
    EXPECT_EQ(settings.currentText(), QStringLiteral("1.40"));
    // A field beyond the head's count is not loaded; the window keeps its field.
    EXPECT_FALSE(settings.LoadField(1, 7));
    EXPECT_EQ(settings.field(), 1);
}

TEST_F(ColourSettingsTest, WarningNotBelowAlarmIsRefusedAndStoresNothing)
{
    ASSERT_TRUE(settings.LoadField(1, 2));
    settings.SetComment(QStringLiteral("changed"));
    // The list index is one below the value: index 4 selects a warning of 5 and index 3 an alarm
    // of 4, so the warning is not below the alarm and Ok returns MessageTolerances.
    settings.ChoosePrealarm(4); // 5
    settings.ChooseAlarm(3); // 4
    EXPECT_EQ(settings.Ok(), ColourSettings::MessageTolerances);
    // Nothing from the refused Ok reaches the job, not even the comment set before it.
    EXPECT_EQ(job.field(1, 2).prealarm, 3);
    EXPECT_EQ(job.field(1, 2).alarm, 5);
    EXPECT_TRUE(job.field(1, 2).comment.isEmpty());
    EXPECT_TRUE(lines.isEmpty());

    settings.ChoosePrealarm(1); // 2
    settings.ChooseAlarm(5); // 6
    // The reference list counts down from 2.99: index 299 - 150 = 149 selects 1.50, which is
    // stored as 150.
    settings.ChooseReference(299 - 150);
    EXPECT_EQ(settings.Ok(), 0);
    EXPECT_EQ(job.field(1, 2).prealarm, 2);
    EXPECT_EQ(job.field(1, 2).alarm, 6);
    EXPECT_EQ(job.field(1, 2).reference, 150);
    EXPECT_EQ(job.field(1, 2).comment, QStringLiteral("changed"));
    ASSERT_EQ(lines.size(), 1);
    // The logged line carries the new reference as a density and the new alarm, 6, as the
    // tolerance.
    EXPECT_EQ(lines[0], QStringLiteral("Reference changed: Head 1 Field 2 (1.50; 625; +/- 6)"));
}

TEST_F(ColourSettingsTest, HalftoneShowsToneValuesAndMustRelateToAnotherField)
{
    ASSERT_TRUE(settings.LoadField(1, 3));
    EXPECT_TRUE(settings.halftone());
    EXPECT_TRUE(settings.toneMode());
    EXPECT_EQ(settings.captions(), (std::array<int, 3> { 278, 279, 280 }));
    // A halftone shows its reference as a percentage and its current text as the density followed
    // by the tone value in brackets.
    EXPECT_TRUE(settings.referenceEntries().value(settings.referenceIndex()).endsWith(QLatin1Char('%')));
    EXPECT_TRUE(settings.currentText().startsWith(QStringLiteral("0.60 (")));
    EXPECT_EQ(settings.Ok(), 0);
    EXPECT_EQ(job.field(1, 3).solidField, 1);
    EXPECT_EQ(job.field(1, 3).mode, 1);
    // Ok stores the halftone reference as a tone value, which the test only bounds between 50 and
    // 70.
    EXPECT_GT(job.field(1, 3).reference, 50);
    EXPECT_LT(job.field(1, 3).reference, 70);
    EXPECT_LT(job.field(1, 3).prealarm, job.field(1, 3).alarm);

    // A solid field chosen as halftone without another solid field: stored, but stays solid.
    ASSERT_TRUE(settings.LoadField(1, 4));
    // Field 4 asks for halftone while no other solid field has been named, so the window starts
    // waiting for one.
    settings.ChoosePatchType(true);
    EXPECT_TRUE(settings.waitingForSolid());
    settings.ChooseAlarm(9);
    // Ok still stores the alarm (index 9 gives 10) but returns MessageOwnSolid and leaves field 4
    // solid, with itself as its solid field.
    EXPECT_EQ(settings.Ok(), ColourSettings::MessageOwnSolid);
    EXPECT_EQ(job.field(1, 4).alarm, 10);
    EXPECT_EQ(job.field(1, 4).solidField, 4);
    EXPECT_FALSE(settings.halftone());

    // The click on field 2 while waiting makes it field 4's solid field.
    settings.ChoosePatchType(true);
    // Clicking field 2 while waiting stores it as field 4's solid field and clears the reference
    // to 0.
    settings.SolidFieldClicked(1, 2);
    EXPECT_EQ(job.field(1, 4).solidField, 2);
    EXPECT_EQ(job.field(1, 4).reference, 0);
    EXPECT_TRUE(settings.halftone());
}

// "New" locks the patch type and "Select" while the job stands on the console; the editor frees them.
TEST_F(ColourSettingsTest, LockedPatchTypeKeepsHalftoneAndSolidFieldsAsTheyAre)
{
    const struct {
        int field;
        bool locked;
        bool patchTypeEnabled, selectEnabled;
    } cases[] = { { 3, false, true, true }, { 3, true, false, false }, { 2, false, false, true },
        { 2, true, false, false } };
    // Each row gives a field, a lock state and the expected enabled states: only the unlocked
    // halftone field 3 enables the patch type, and any lock disables both controls.
    for (const auto &c : cases) {
        settings.SetPatchTypeLocked(c.locked);
        ASSERT_TRUE(settings.LoadField(1, c.field));
        EXPECT_EQ(settings.patchTypeEnabled(), c.patchTypeEnabled) << c.field << " " << c.locked;
        EXPECT_EQ(settings.selectEnabled(), c.selectEnabled) << c.field << " " << c.locked;
    }

    // Locked: neither the patch type nor the waiting for a solid field can be changed.
    settings.SetPatchTypeLocked(true);
    ASSERT_TRUE(settings.LoadField(1, 3));
    settings.ChoosePatchType(false);
    settings.ToggleWaitingForSolid();
    EXPECT_FALSE(settings.waitingForSolid());
    EXPECT_TRUE(settings.halftone());
    EXPECT_EQ(job.field(1, 3).solidField, 1);

    // A waiting started before the lock ends with it.
    settings.SetPatchTypeLocked(false);
    settings.ToggleWaitingForSolid();
    ASSERT_TRUE(settings.waitingForSolid());
    // Setting the lock ends a wait that is already running, so the later click on field 2 changes
    // nothing.
    settings.SetPatchTypeLocked(true);
    EXPECT_FALSE(settings.waitingForSolid());
    settings.SolidFieldClicked(1, 2);
    EXPECT_EQ(job.field(1, 3).solidField, 1);
}

TEST_F(ColourSettingsTest, FilterCodesSelectTheirEntryOrTheNearestWavelength)
{
    const struct {
        int code;
        const char *entry;
    } cases[] = { { 23, "Cyan" }, { 14, "Magenta" }, { 64, "Black" }, { 12, "Special 510" },
        { 8, "Special 470" }, { 30, "Special 670" }, { 1, "Yellow" } };
    // WaveIndexFor maps a filter code to an index into Waves; a code without an entry of its own
    // lands on the entry with the nearest wavelength.
    for (const auto &c : cases)
        EXPECT_STREQ(ColourSettings::Waves[size_t(ColourSettings::WaveIndexFor(c.code))].name, c.entry)
            << c.code;
    // With a CMYK job, the wavelength choice is disabled for a loaded field.
    job.cmyk = true;
    ASSERT_TRUE(settings.LoadField(1, 1));
    EXPECT_FALSE(settings.waveEnabled());
}

} // namespace
