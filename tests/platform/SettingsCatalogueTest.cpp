/*
 * Checks the Settings catalogue against a FileRegistryStore in a temporary home. It covers the
 * defaults of an empty store and which settings write their default back when absent. It also
 * covers flags stored inverted or as True/False, numeric settings that fall back to their default
 * when the stored text is not accepted, the press channel choice, and defaults for edit fields.
 */
#include "FileRegistryStore.h"
#include "ProgramFolder.h"
#include "Settings.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace tintor;

namespace
{

// settings is declared after store, so it is built on a store that already exists.
class SettingsCatalogueTest : public ::testing::Test
{
protected:
    test::TempHome home;
    FileRegistryStore store;
    Settings settings { store };
};

} // namespace

TEST_F(SettingsCatalogueTest, DefaultsOfAnEmptyStore)
{
    EXPECT_EQ(settings.mkcount(), 2);
    EXPECT_FALSE(settings.storedMkcount());
    EXPECT_EQ(settings.vcount(), 3);
    EXPECT_EQ(settings.colourCount(), 8);
    EXPECT_EQ(settings.presstype(), 0);
    EXPECT_EQ(settings.direction(), 0);
    EXPECT_EQ(settings.language(), 1);
    EXPECT_EQ(settings.waverange(), 10);
    EXPECT_EQ(settings.minlength(), 20);
    EXPECT_EQ(settings.keybsize(), 100);
    EXPECT_EQ(settings.unit(), 0);
    EXPECT_EQ(settings.diffUnit(), 0);
    EXPECT_FALSE(settings.warning());
    EXPECT_FALSE(settings.upper());
    EXPECT_FALSE(settings.touchscreen());
    EXPECT_TRUE(settings.stripesShown());
    EXPECT_FALSE(settings.showextra());
    EXPECT_FALSE(settings.showdeltaE());
    EXPECT_TRUE(settings.densonly());
    EXPECT_EQ(settings.printCon(), Settings::PressChannel::Opc);
    EXPECT_EQ(settings.sysport(), 2);
    EXPECT_EQ(settings.sysbaud(), 2);
    EXPECT_FALSE(settings.system());
    EXPECT_FALSE(settings.shutdown());
    EXPECT_EQ(settings.jobselection(), 0);
    EXPECT_TRUE(settings.eventsPrinted());
    EXPECT_TRUE(settings.alarmsPrinted());
    EXPECT_TRUE(settings.settingsPrinted());
    EXPECT_TRUE(settings.previewShown());
    EXPECT_FALSE(settings.noreport());
    EXPECT_FALSE(settings.lampOn());
    EXPECT_FALSE(settings.checkanilox());
    EXPECT_EQ(settings.mktimer(), QStringLiteral("500"));
    EXPECT_EQ(settings.dataFolder(), programFolder() + QStringLiteral("Data/"));
    EXPECT_EQ(settings.measFolder(), programFolder() + QStringLiteral("Meas/"));
    EXPECT_EQ(settings.stripFolder(), programFolder() + QStringLiteral("Strip/"));
    // Only the length of the table password is checked, not its content.
    EXPECT_EQ(settings.tablePassword().size(), 7);
    // Reading defaults writes nothing except the written-back values.
    EXPECT_TRUE(store.valueNames(RegRoot::LocalMachine, programKeyPath()).isEmpty());
}

TEST_F(SettingsCatalogueTest, UpdateTimerAndMaxMemoAreWrittenBackWhenAbsent)
{
    // Reading updatetimer and maxmemo stores 150 and 100000 when they are missing; Maxmemo is kept
    // as the binary text "100000".
    EXPECT_EQ(settings.updatetimer(), 150);
    EXPECT_EQ(settings.maxmemo(), 100000);
    // The lowercase name still finds the written-back value.
    EXPECT_EQ(settings.text(QStringLiteral("updatetimer")), QStringLiteral("150"));
    EXPECT_EQ(store.value(RegRoot::LocalMachine, programKeyPath(), QStringLiteral("Maxmemo"))->bytes,
        QByteArray("100000"));
    ASSERT_TRUE(settings.setUpdatetimer(300));
    EXPECT_EQ(settings.updatetimer(), 300);
}

TEST_F(SettingsCatalogueTest, InvertedFlagsStoreOneForOff)
{
    // The stored text is the inverse of the getter: "1" means the stripes are not shown.
    ASSERT_TRUE(settings.setStripesShown(false));
    EXPECT_EQ(settings.text(QStringLiteral("Showstripes")), QStringLiteral("1"));
    EXPECT_FALSE(settings.stripesShown());
    ASSERT_TRUE(settings.setEventsPrinted(false));
    ASSERT_TRUE(settings.setPreviewShown(true));
    EXPECT_EQ(settings.text(QStringLiteral("Prtevents")), QStringLiteral("1"));
    EXPECT_EQ(settings.text(QStringLiteral("Prtshow")), QStringLiteral("0"));
    EXPECT_FALSE(settings.eventsPrinted());
    EXPECT_TRUE(settings.previewShown());
    // Anything but "1" shows the button.
    ASSERT_TRUE(settings.setText(QStringLiteral("Showstripes"), QStringLiteral("yes")));
    EXPECT_TRUE(settings.stripesShown());
}

TEST_F(SettingsCatalogueTest, RangedValuesFallBackToTheirDefault)
{
    struct Case {
        const char *name;
        const char *stored;
        int (Settings::*get)() const;
        int expected;
    };
    // Accepted text keeps its value and anything else gives the default. Waverange keeps 0 and 30,
    // but 35, 60, "030" and " 20" give 10, so this is not a plain range check. Vcount is a code
    // for colourCount: 1 gives 4, 4 gives 10, and an unknown 9 gives the default 8. Mkcount
    // accepts 4 but not 5 or 0.
    const Case cases[] = {
        { "Waverange", "30", &Settings::waverange, 30 },
        { "Waverange", "0", &Settings::waverange, 0 },
        { "Waverange", "35", &Settings::waverange, 10 },
        { "Waverange", "abc", &Settings::waverange, 10 },
        { "Waverange", "60", &Settings::waverange, 10 },
        { "Waverange", "030", &Settings::waverange, 10 },
        { "Waverange", " 20", &Settings::waverange, 10 },
        { "Language", "2", &Settings::language, 2 },
        { "Language", "3", &Settings::language, 1 },
        { "Language", "6", &Settings::language, 6 },
        { "Language", "7", &Settings::language, 1 },
        { "Keybsize", "49", &Settings::keybsize, 100 },
        { "Keybsize", "50", &Settings::keybsize, 50 },
        { "Keybsize", "101", &Settings::keybsize, 100 },
        { "Vcount", "1", &Settings::colourCount, 4 },
        { "Vcount", "4", &Settings::colourCount, 10 },
        { "Vcount", "9", &Settings::colourCount, 8 },
        { "Minlength", "x1", &Settings::minlength, 20 },
        { "Mkcount", "4", &Settings::mkcount, 4 },
        { "Mkcount", "5", &Settings::mkcount, 2 },
        { "Mkcount", "0", &Settings::mkcount, 2 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.stored);
        ASSERT_TRUE(settings.setText(QLatin1String(c.name), QLatin1String(c.stored)));
        // Calls the getter for this row through its member pointer on settings.
        EXPECT_EQ((settings.*c.get)(), c.expected);
    }
}

TEST_F(SettingsCatalogueTest, TrueFalseFlagsAndPressChannel)
{
    ASSERT_TRUE(settings.setCheckanilox(true));
    // Checkanilox stores the words True and False, and reading the name in other letter case finds
    // the same value.
    EXPECT_EQ(settings.text(QStringLiteral("Checkanilox")), QStringLiteral("True"));
    EXPECT_TRUE(settings.checkanilox());
    ASSERT_TRUE(settings.setCheckanilox(false));
    EXPECT_EQ(settings.text(QStringLiteral("CheckAnilox")), QStringLiteral("False"));
    EXPECT_FALSE(settings.checkanilox());

    // PrintCon text 0, 1 and 2 select the channel; any other text falls back to Opc, the default.
    const std::pair<const char *, Settings::PressChannel> channels[] = {
        { "0", Settings::PressChannel::Serial },
        { "1", Settings::PressChannel::Ethernet },
        { "2", Settings::PressChannel::Opc },
        { "x", Settings::PressChannel::Opc },
    };
    for (const auto &[text, channel] : channels) {
        ASSERT_TRUE(settings.setText(QStringLiteral("PrintCon"), QLatin1String(text)));
        EXPECT_EQ(settings.printCon(), channel) << text;
    }
}

TEST_F(SettingsCatalogueTest, NoreportAcceptsTextAndRegSz)
{
    // setSzText stores the value as REG_SZ, found again under "Noreport", and noreport reads it
    // like the binary form.
    ASSERT_TRUE(settings.setSzText(QStringLiteral("noreport"), QStringLiteral("1")));
    EXPECT_TRUE(settings.noreport());
    EXPECT_EQ(
        store.value(RegRoot::LocalMachine, programKeyPath(), QStringLiteral("Noreport"))->type, RegType::Sz);
    ASSERT_TRUE(settings.setText(QStringLiteral("Noreport"), QStringLiteral("0")));
    EXPECT_FALSE(settings.noreport());
}

TEST_F(SettingsCatalogueTest, EditFieldDefaults)
{
    // Fields with no stored value give these defaults; an empty default means the field starts
    // blank.
    const std::pair<const char *, const char *> defaults[] = {
        { "eReadTag", "tintor_to[0]" },
        { "eIP", "192.168.1.2" },
        { "eSendTime", "0" },
        { "eViscMax", "255" },
        { "eScantimeout", "2000" },
        { "eMaxColBuf", "200" },
        { "eCustomer", "" },
        { "eErrRep", "0" },
        { "eLength", "" },
    };
    for (const auto &[name, value] : defaults)
        EXPECT_EQ(settings.editFieldOrDefault(QLatin1String(name)), QLatin1String(value)) << name;
    ASSERT_TRUE(settings.setEditField(QStringLiteral("eSlot"), QStringLiteral("3")));
    // The stored eSlot is found under a name in other letter case.
    EXPECT_EQ(settings.editFieldOrDefault(QStringLiteral("ESLOT")), QStringLiteral("3"));
}
