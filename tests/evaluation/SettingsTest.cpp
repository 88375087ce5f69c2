/*
 * Checks how the evaluation and alarm settings are taken from the stored settings: their defaults
 * on an empty store, the values after edit fields and switches are set, and the colour-unit count
 * that follows Vcount. Each test gives Settings a file registry store rooted in a temporary home
 * of its own, and reads fresh snapshots through fromSettings after each change.
 */
#include "Settings.h"

#include "AlarmSettings.h"
#include "EvaluationSettings.h"
#include "FileRegistryStore.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace tintor;

namespace
{

TEST(EvaluationAndAlarmSettingsTest, DefaultsAndStoredValues)
{
    tintor::test::TempHome home;
    FileRegistryStore store(home.path());
    Settings settings(store);

    const EvaluationSettings e = EvaluationSettings::fromSettings(settings);
    EXPECT_EQ(e.checkBlack, 15);
    EXPECT_EQ(e.maxDevCount, 20);
    EXPECT_FALSE(e.deviationInDensity);
    const AlarmSettings a = AlarmSettings::fromSettings(settings);
    EXPECT_EQ(a.errRepSeconds, 0);
    EXPECT_FALSE(a.showPrealarm);

    // e and a are copies taken before these calls, so only the fromSettings calls below see the
    // new values.
    settings.setEditField(QStringLiteral("eCheckBlack"), QStringLiteral("8"));
    settings.setEditField(QStringLiteral("eMaxDevCount"), QStringLiteral("50"));
    settings.setEditField(QStringLiteral("eErrRep"), QStringLiteral("60"));
    // The diff unit 1 shows up as deviationInDensity, and the Mkcount value 3 becomes headCount in
    // both snapshots.
    settings.setDiffUnit(1);
    settings.setWarning(true);
    settings.setLampOn(true);
    settings.setLampSoundOn(true);
    settings.setMkcount(3);
    const EvaluationSettings e2 = EvaluationSettings::fromSettings(settings);
    EXPECT_EQ(e2.checkBlack, 8);
    EXPECT_EQ(e2.maxDevCount, 50);
    EXPECT_TRUE(e2.deviationInDensity);
    EXPECT_EQ(e2.headCount, 3);
    const AlarmSettings a2 = AlarmSettings::fromSettings(settings);
    EXPECT_EQ(a2.errRepSeconds, 60);
    EXPECT_TRUE(a2.showPrealarm && a2.lampOn && a2.lampSound);
    EXPECT_EQ(a2.headCount, 3);

    // Text that is not a number gives 0 seconds, the same as the default.
    settings.setEditField(QStringLiteral("eErrRep"), QStringLiteral("soon"));
    EXPECT_EQ(AlarmSettings::fromSettings(settings).errRepSeconds, 0);
}

TEST(EvaluationAndAlarmSettingsTest, AlarmsWatchTheColourUnitsThatHaveAPanel)
{
    tintor::test::TempHome home;
    FileRegistryStore store(home.path());
    Settings settings(store);
    // Vcount v gives 2v + 2 colour units (8 otherwise); the panels stop at 16.
    const std::pair<int, int> cases[]
        = { { 1, 4 }, { 3, 8 }, { 4, 10 }, { 5, 12 }, { 6, 14 }, { 7, 16 }, { 8, 16 }, { 9, 8 }, { 0, 8 } };
    // Traced against the formula: 1 gives 2 + 2 = 4, 7 gives 16, 8 gives 18 cut to 16, while 9 and
    // 0 fall back to 8.
    for (const auto &[vcount, units] : cases) {
        settings.setVcount(vcount);
        EXPECT_EQ(AlarmSettings::fromSettings(settings).colourUnits, units) << vcount;
    }
}

} // namespace
