/*
 * Pins the plain rules behind arming and the console layout: patch masks split into four 16-bit
 * words, repeat lengths parsed to tenths of a millimetre, head and colour-unit counts taken from
 * the settings, the controls each show mode makes visible, and the text that names lagging heads.
 * Each test feeds fixed inputs to a static or free function, or to ApplyShowMode on a fresh
 * ConsoleDisplay, and compares the result. No clock or link is involved.
 */
#include "ConsoleRunState.h"
#include "FileRegistryStore.h"
#include "HeadArmingSequence.h"
#include "LanguageTexts.h"
#include "RunSupervisor.h"
#include "Settings.h"
#include "ShowModeRules.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace tintor;

// One mask row. Bit n of the mask is patch n+1, packed low word first. So 20 patches fill word 0
// and the low four bits of word 1 (0x000F), and 33 patches spill one bit into word 2.
struct MaskCase {
    int patches;
    std::array<uint16_t, 4> words;
};

class MaskWords : public ::testing::TestWithParam<MaskCase>
{
};

TEST_P(MaskWords, FollowThePatchCount)
{
    const MaskCase c = GetParam();
    EXPECT_EQ(HeadArmingSequence::MaskWords(c.patches), c.words);
    // The words must also convert back to the mask that HeadCommands::patchMask builds, so both
    // directions agree.
    EXPECT_EQ(HeadArmingSequence::MaskFromWords(c.words), HeadCommands::patchMask(c.patches));
}

INSTANTIATE_TEST_SUITE_P(Patches, MaskWords,
    ::testing::Values(MaskCase { 16, { 0xFFFF, 0, 0, 0 } }, MaskCase { 20, { 0xFFFF, 0x000F, 0, 0 } },
        MaskCase { 64, { 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF } }, MaskCase { 0, { 0, 0, 0, 0 } },
        MaskCase { 33, { 0xFFFF, 0xFFFF, 0x0001, 0 } }));

TEST(RepeatLength, InchAndMillimetre)
{
    // With the inch flag the text is scaled by 25.4: 12.5 in is 317.5 mm, reported as 3175 tenths.
    EXPECT_EQ(HeadArmingSequence::RepeatLengthTenthMm(QStringLiteral("12.5"), true), 3175);
    EXPECT_EQ(HeadArmingSequence::RepeatLengthTenthMm(QStringLiteral("500"), false), 5000);
    // Millimetre input loses its fraction before scaling, so 500.7 gives 5000, not 5007.
    EXPECT_EQ(HeadArmingSequence::RepeatLengthTenthMm(QStringLiteral("500.7"), false), 5000);
    // Text that does not parse, and an empty string, give no value rather than zero.
    EXPECT_FALSE(HeadArmingSequence::RepeatLengthTenthMm(QStringLiteral("five"), false).has_value());
    EXPECT_FALSE(HeadArmingSequence::RepeatLengthTenthMm(QString(), true).has_value());
}

TEST(RunState, HeadCountAndColourUnitsFromTheSettings)
{
    bool required = false;
    // A setting of 5 yields two heads and sets the out-flag, while 3 yields three heads and clears
    // it. The flag is therefore written on both paths.
    EXPECT_EQ(HeadCountFromSetting(5, &required), 2);
    EXPECT_TRUE(required);
    EXPECT_EQ(HeadCountFromSetting(3, &required), 3);
    EXPECT_FALSE(required);
    // Colour units: 4 maps to 10, while 3 and 9 fall back to 8.
    EXPECT_EQ(ColourUnitsFromSetting(3), 8);
    EXPECT_EQ(ColourUnitsFromSetting(9), 8);
    EXPECT_EQ(ColourUnitsFromSetting(4), 10);
}

TEST(RunState, StoredVcountFiveToEightGivesTwelveToEighteenColourUnits)
{
    test::TempHome home;
    FileRegistryStore store(home.path());
    Settings settings(store);
    // Stored values 5 to 8 step by two units each (12 to 18), and 9 falls back to 8.
    for (const auto &[vcount, units] : { std::pair { 5, 12 }, std::pair { 6, 14 }, std::pair { 7, 16 },
             std::pair { 8, 18 }, std::pair { 9, 8 } }) {
        settings.setVcount(vcount);
        // storedVcount hands back the raw number that was set, so 9 reaches the colour-unit rule
        // unchanged even though vcount() reports 3.
        EXPECT_EQ(ColourUnitsFromSetting(settings.storedVcount()), units) << vcount;
    }
    EXPECT_EQ(settings.vcount(), 3); // the configuration's list still offers 4 to 10
}

TEST(ShowMode, ReadyShowsRunAndBackOnly)
{
    ConsoleDisplay display;
    ShowModeContext context;
    context.jobLoaded = true;
    LanguageTexts texts;
    texts.setMessage(16, QStringLiteral("Press Run to start the job."));
    // Mode 3 is the ready layout. It puts message 16 into the set-up label and returns true
    // because the mode is handled.
    ASSERT_TRUE(ApplyShowMode(3, context, display, texts));
    using C = ConsoleControl;
    EXPECT_TRUE(display.isVisible(C::btnOK));
    EXPECT_TRUE(display.isVisible(C::btnBack));
    EXPECT_TRUE(display.isVisible(C::lSetupColor));
    EXPECT_EQ(display.setupColorText, QStringLiteral("Press Run to start the job."));
    for (C c : { C::btnStart, C::btnClose, C::btnReset, C::btnPos, C::btnCont, C::btnColorSetup })
        EXPECT_FALSE(display.isVisible(c)) << controlName(c);
    // Mode 4 is not handled and reports false.
    EXPECT_FALSE(ApplyShowMode(4, context, display, LanguageTexts {}));
}

TEST(ShowMode, NormalWithAndWithoutAJob)
{
    using C = ConsoleControl;
    ConsoleDisplay display;
    ShowModeContext context;
    ApplyShowMode(2, context, display, LanguageTexts {});
    for (C c : { C::btnStart, C::btnClose, C::btnReset, C::btnPos })
        EXPECT_TRUE(display.isVisible(c)) << controlName(c);
    EXPECT_FALSE(display.isVisible(C::btnStop));
    // Without a job the image sits at 429. It moves to 280 once a job runs with the strips hidden.
    EXPECT_EQ(display.imgNexoLeft, 429);

    context.jobLoaded = true;
    context.recording = true;
    context.jobRunning = true;
    context.showStrips = false;
    ApplyShowMode(2, context, display, LanguageTexts {});
    for (C c : { C::btnColorSetup, C::btnCont, C::btnStop })
        EXPECT_TRUE(display.isVisible(c)) << controlName(c);
    for (C c : { C::btnStart, C::btnClose, C::btnReset, C::btnPos, C::btnStripe, C::btnOK })
        EXPECT_FALSE(display.isVisible(c)) << controlName(c);
    EXPECT_EQ(display.imgNexoLeft, 280);

    // Set-up: the run buttons go, the set-up buttons come; a stopped job greys the main panel.
    context.jobRunning = false;
    ApplyShowMode(1, context, display, LanguageTexts {});
    for (C c : { C::btnSetupColor, C::btnSetupColorExit, C::btnAuto, C::lSetupColor })
        EXPECT_TRUE(display.isVisible(c)) << controlName(c);
    for (C c : { C::btnStop, C::btnCont, C::btnColorSetup })
        EXPECT_FALSE(display.isVisible(c)) << controlName(c);
    EXPECT_EQ(display.panelMainColour, ConsoleColours::Gray);
    EXPECT_TRUE(display.referenceEdits);
}

TEST(Supervision, LaggingHeadsText)
{
    LanguageTexts texts;
    texts.setMessage(15, QStringLiteral("Head"));
    texts.setMessage(270, QStringLiteral("Web stopped"));
    // Bits 0 and 2 of the mask name heads 1 and 3. Each lagging head adds its number in angle
    // brackets between message 15 and message 270.
    EXPECT_EQ(RunSupervisor::laggingText(texts, 0b0101), QStringLiteral(" Head <1><3>: Web stopped"));
}
