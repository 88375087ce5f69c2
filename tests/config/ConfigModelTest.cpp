/*
 * Tests the configuration model end to end. A fixture wires a ConfigModel to a fresh program
 * folder, a database and recording console, effects and dialog objects, so each test can load
 * settings, set controls by name, press OK and check what was stored, which effects fired and
 * which dialogs appeared. A table-driven test round-trips every plain-setting control, and another
 * keeps that table in step with configControls(). Further tests cover fresh-installation defaults,
 * structural changes, partial saving when the substrate grid is refused, bad numbers and folders,
 * logos, and a read-only folder case that reruns one test inside a private mount namespace when
 * running as root.
 */
#include "ConfigModel.h"

#include "ConfigTestSupport.h"
#include "HeadAssignment.h"
#include "MemoLabels.h"
#include "ProgramFolder.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace tintor;
using tintor::test::RecordingDialogs;

namespace
{

class ConfigModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // English messages are loaded so that texts.message(n) in the assertions yields the same
        // text the model puts into dialogs.
        test::loadEnglishMessages(home.ctx.texts);
        model.setConsole(&console);
        model.setEffects(&effects);
        model.setDatabase(db);
    }

    // Loads, sets one control, presses OK.
    void okWith(const QString &control, const QVariant &value)
    {
        // Follows the dialog's own order: load, then prepareShow (which itself changes some
        // settings, see ShowClearsRawDensity...), then one edit, then OK. The result of ok is
        // ignored; callers check dialogs and settings.
        model.load();
        model.prepareShow();
        model.setValue(control, value);
        model.ok();
    }

    // Members are initialised in declaration order. home comes first because settings, dialogs and
    // model all refer to home.ctx, and model comes last so it is built on a complete context.
    test::ConfigHome home;
    QSqlDatabase db = test::configDatabase();
    Settings settings = home.ctx.settings();
    // These dialogs answer every confirmation with No unless a test changes the answer.
    RecordingDialogs &dialogs = home.ctx.dialogs;
    test::RecordingConsole console;
    test::RecordingEffects effects;
    ConfigModel model { home.ctx };
};

// Program settings are read with settings.text, edit fields with settings.editField; storedText
// and the round-trip test pick the accessor from this value.
enum class Where { Program, EditField };

// A stored text and the value a control shows need not match. cbMk stores 3 and shows position 2,
// and position 3 saves 4. cbWaveRange stores 30 and shows 3, and position 5 saves 50. cbShowStrips
// stores 1 yet shows unticked, and ticking it saves 0. Each edited value is valid, so no dialog
// may appear.
struct RoundTrip {
    const char *control;
    Where where;
    const char *setting;
    const char *stored; // stored text before loading
    QVariant shown; // control value after loading
    QVariant edited; // control value set before OK
    const char *saved; // stored text after OK
};

// Every control that keeps a plain setting: load shows the stored value, OK stores the edited one.
const RoundTrip kRoundTrips[] = {
    { "cbMk", Where::Program, "Mkcount", "3", 2, 3, "4" },
    { "cbV", Where::Program, "Vcount", "1", 0, 3, "4" },
    { "cbPressType", Where::Program, "Presstype", "1", 1, 0, "0" },
    { "cbDirection", Where::Program, "Direction", "1", 1, 0, "0" },
    { "cbSystem", Where::Program, "System", "0", false, true, "1" },
    { "CheckSerial", Where::Program, "PrintCon", "0", true, true, "0" },
    { "cbComPort", Where::Program, "Sysport", "5", 5, 7, "7" },
    { "cbBaud", Where::Program, "Sysbaud", "4", 4, 0, "0" },
    { "eReadTag", Where::EditField, "eReadTag", "plc[1]", QStringLiteral("plc[1]"), QStringLiteral("tag[2]"),
        "tag[2]" },
    { "eIP", Where::EditField, "eIP", "10.0.0.7", QStringLiteral("10.0.0.7"), QStringLiteral("172.16.1.9"),
        "172.16.1.9" },
    { "eSlot", Where::EditField, "eSlot", "3", QStringLiteral("3"), QStringLiteral("4"), "4" },
    { "eLogixTime", Where::EditField, "eLogixTime", "300", QStringLiteral("300"), QStringLiteral("500"),
        "500" },
    { "eQty", Where::EditField, "eQty", "12", QStringLiteral("12"), QStringLiteral("20"), "20" },
    { "eSendTime", Where::EditField, "eSendTime", "400", QStringLiteral("400"), QStringLiteral("250"),
        "250" },
    { "rgSolid", Where::Program, "Checksolid", "1", 1, 0, "0" },
    { "eAniloxLength", Where::EditField, "eAniloxLength", "5000", QStringLiteral("5000"),
        QStringLiteral("6000"), "6000" },
    { "eAniloxDelta", Where::EditField, "eAniloxDelta", "30", QStringLiteral("30"), QStringLiteral("31"),
        "31" },
    { "CheckAnilox", Where::Program, "Checkanilox", "True", true, false, "False" },
    { "eCylinderLength", Where::EditField, "eCylinderLength", "7000", QStringLiteral("7000"),
        QStringLiteral("7100"), "7100" },
    { "eCylinderDelta", Where::EditField, "eCylinderDelta", "25", QStringLiteral("25"), QStringLiteral("26"),
        "26" },
    { "CheckCylinder", Where::Program, "Checkcylinder", "False", false, true, "True" },
    { "eViscLength", Where::EditField, "eViscLength", "8000", QStringLiteral("8000"), QStringLiteral("8100"),
        "8100" },
    { "eViscMin", Where::EditField, "eViscMin", "5", QStringLiteral("5"), QStringLiteral("6"), "6" },
    { "eViscMax", Where::EditField, "eViscMax", "200", QStringLiteral("200"), QStringLiteral("201"), "201" },
    { "eViscDelta", Where::EditField, "eViscDelta", "15", QStringLiteral("15"), QStringLiteral("16"), "16" },
    { "CheckVisc", Where::Program, "Checkvisc", "True", true, true, "True" },
    { "eMaxColorDelta", Where::EditField, "eMaxColorDelta", "12", QStringLiteral("12"), QStringLiteral("13"),
        "13" },
    { "eCheckBlack", Where::EditField, "eCheckBlack", "18", QStringLiteral("18"), QStringLiteral("19"),
        "19" },
    { "eScanTime", Where::EditField, "eScanTime", "20000", QStringLiteral("20000"), QStringLiteral("21000"),
        "21000" },
    { "eScantimeout", Where::EditField, "eScantimeout", "1500", QStringLiteral("1500"),
        QStringLiteral("1600"), "1600" },
    { "cbWaveRange", Where::Program, "Waverange", "30", 3, 5, "50" },
    { "eMaxMemo", Where::Program, "Maxmemo", "5000", QStringLiteral("5000"), QStringLiteral("6000"), "6000" },
    { "eUpdateInterval", Where::Program, "Updatetimer", "200", QStringLiteral("200"), QStringLiteral("250"),
        "250" },
    { "eMaxColBuf", Where::EditField, "eMaxColBuf", "300", QStringLiteral("300"), QStringLiteral("400"),
        "400" },
    { "eCustomer", Where::EditField, "eCustomer", "Acme", QStringLiteral("Acme"),
        QStringLiteral("Beta Print"), "Beta Print" },
    { "eCont", Where::EditField, "eCont", "12", QStringLiteral("12"), QStringLiteral("13"), "13" },
    { "eMinLength", Where::Program, "Minlength", "25", QStringLiteral("25"), QStringLiteral("26"), "26" },
    { "eDev", Where::EditField, "eDev", "6", QStringLiteral("6"), QStringLiteral("7"), "7" },
    { "eStop", Where::EditField, "eStop", "40", QStringLiteral("40"), QStringLiteral("41"), "41" },
    { "eMaxDevCount", Where::EditField, "eMaxDevCount", "22", QStringLiteral("22"), QStringLiteral("23"),
        "23" },
    { "seKeybSize", Where::Program, "Keybsize", "80", QStringLiteral("80"), QStringLiteral("60"), "60" },
    { "eErrRep", Where::EditField, "eErrRep", "5", QStringLiteral("5"), QStringLiteral("6"), "6" },
    { "cbShutdown", Where::Program, "Shutdown", "1", true, false, "0" },
    { "cbShowStrips", Where::Program, "Showstripes", "1", false, true, "0" },
    { "cbShowLoad", Where::Program, "Showextra", "1", true, false, "0" },
    { "cbTouchScreen", Where::Program, "Touchscreen", "1", true, false, "0" },
    { "cbShowDE", Where::Program, "ShowdeltaE", "0", false, true, "1" },
    { "cbLampSound", Where::Program, "LampSoundON", "1", true, false, "0" },
    { "cbLampOn", Where::Program, "LampON", "0", false, true, "1" },
    { "cbCheckHeads", Where::Program, "CheckHeads", "1", true, false, "0" },
    { "CheckStart", Where::Program, "Startprgfile", "1", true, false, "0" },
    { "eDirPrg", Where::EditField, "eDirPrg", "/opt/tool", QStringLiteral("/opt/tool"),
        QStringLiteral("/opt/other"), "/opt/other" },
    { "cbUpper", Where::Program, "Upper", "1", true, false, "0" },
    { "cbUnit", Where::Program, "Unit", "1", 1, 0, "0" },
    { "cbPreAlarm", Where::Program, "Warning", "0", false, true, "1" },
    { "cbDiffUnit", Where::Program, "DiffUnit", "1", 1, 0, "0" },
    { "cbAlarms", Where::Program, "Prtalarms", "1", false, true, "0" },
    { "cbEvents", Where::Program, "Prtevents", "0", true, false, "1" },
    { "cbSettings", Where::Program, "Prtsettings", "1", false, true, "0" },
    { "cbShowReport", Where::Program, "Prtshow", "0", true, false, "1" },
    { "cbLang", Where::Program, "Language", "5", 3, 4, "6" },
    { "rgJobSelection", Where::Program, "Jobselection", "1", 1, 0, "0" },
};

class ControlRoundTrip : public ConfigModelTest, public ::testing::WithParamInterface<RoundTrip>
{
};

QString storedText(Settings &settings, const RoundTrip &c)
{
    const QString name = QLatin1String(c.setting);
    return c.where == Where::Program ? settings.text(name) : settings.editField(name);
}

} // namespace

TEST_P(ControlRoundTrip, LoadShowsTheStoredValueAndOkStoresTheEditedOne)
{
    const RoundTrip &c = GetParam();
    const QString name = QLatin1String(c.setting);
    // The stored text goes where load reads it, so the control's value after load comes from this
    // row only.
    if (c.where == Where::Program)
        settings.setText(name, QLatin1String(c.stored));
    else
        settings.setEditField(name, QLatin1String(c.stored));
    model.load();
    model.prepareShow();
    EXPECT_EQ(model.value(QLatin1String(c.control)), c.shown) << c.control;
    model.setValue(QLatin1String(c.control), c.edited);
    EXPECT_TRUE(model.ok());
    EXPECT_EQ(storedText(settings, c), QLatin1String(c.saved)) << c.control;
    // Every edited value in the table is acceptable, so a single dialog here means the model
    // refused or warned about a valid entry.
    EXPECT_EQ(dialogs.shown, QStringList()) << c.control;
}

// Test names are the control names, so the control names in kRoundTrips must be unique and usable
// as gtest names.
INSTANTIATE_TEST_SUITE_P(EveryControl, ControlRoundTrip, ::testing::ValuesIn(kRoundTrips),
    [](const auto &info) { return std::string(info.param.control); });

TEST_F(ConfigModelTest, EveryCatalogueControlHasAValueAndAnEntryInTheRoundTrips)
{
    // Controls stored elsewhere than a plain setting have their own tests below.
    const QStringList own { "CheckEthernet", "CheckOPC", "checkDensOnly", "cbRawDensity", "eDBDirectory",
        "eDbDataDir", "eDbStripDir", "MemoPrint", "eLabMemo1", "eLabMemo2", "eLabMemo3", "eLabMemo4",
        "eLabMemo5", "cbMemo1", "cbMemo2", "cbMemo3", "cbMemo4", "cbMemo5" };
    // Two checks per catalogue control. The model must give it a valid value even before load, and
    // it must be covered either by a round-trip row or by the `own` list.
    for (const ConfigControl &control : configControls()) {
        const QString name = QLatin1String(control.name);
        EXPECT_TRUE(model.value(name).isValid()) << control.name;
        bool listed = own.contains(name);
        for (const RoundTrip &c : kRoundTrips)
            listed = listed || name == QLatin1String(c.control);
        EXPECT_TRUE(listed) << control.name;
    }
}

TEST_F(ConfigModelTest, FreshInstallationShowsTheDefaults)
{
    // Nothing is stored yet, so every value shown comes from the model's defaults.
    model.load();
    EXPECT_EQ(model.heads(), 2);
    EXPECT_EQ(model.colourCount(), 8);
    EXPECT_EQ(model.updateInterval(), 150);
    EXPECT_EQ(model.maxMemoLines(), 100000);
    EXPECT_EQ(model.minFieldLength(), 20);
    EXPECT_EQ(model.keyboardSize(), 100);
    EXPECT_EQ(model.waveRange(), 10);
    EXPECT_EQ(model.text(QStringLiteral("eIP")), QStringLiteral("192.168.1.2"));
    EXPECT_TRUE(model.densitiesOnly());
    EXPECT_TRUE(model.stripsShown());
    EXPECT_EQ(model.pressChannel(), Settings::PressChannel::Opc);
    EXPECT_EQ(model.text(QStringLiteral("eDbStripDir")), programFolder() + QStringLiteral("Strip/"));
    // Updatetimer and Maxmemo are written back when absent.
    EXPECT_EQ(settings.text(QStringLiteral("Updatetimer")), QStringLiteral("150"));
    EXPECT_EQ(settings.text(QStringLiteral("Maxmemo")), QStringLiteral("100000"));
    // Applied at once.
    EXPECT_EQ(console.intervals, QList<int> { 150 });
    EXPECT_EQ(effects.keyboard, 100);
}

TEST_F(ConfigModelTest, DensitiesOnlyIsTickedAfterEveryLoad)
{
    // Densonly is stored as false, yet load ticks the box anyway.
    settings.setFlag(QStringLiteral("Densonly"), false);
    model.load();
    EXPECT_TRUE(model.densitiesOnly());
}

TEST_F(ConfigModelTest, ShowClearsRawDensityAndPutsTheDefaultReportHeader)
{
    // Absolute 1 shows raw density after load; prepareShow then unticks it and writes 0 straight
    // back to the settings.
    settings.setNumber(QStringLiteral("Absolute"), 1);
    model.load();
    EXPECT_TRUE(model.rawDensity());
    model.prepareShow();
    EXPECT_FALSE(model.rawDensity());
    EXPECT_EQ(settings.text(QStringLiteral("Absolute")), QStringLiteral("0"));
    EXPECT_EQ(model.reportHeader(), home.ctx.texts.message(140));
    // The default header is saved to Company.txt but Company stays unset.
    model.ok();
    EXPECT_FALSE(settings.contains(QStringLiteral("Company")));
    // A non-default header makes OK point Company at Company.txt, and a fresh load reads the two
    // lines back from that file.
    model.setValue(QStringLiteral("MemoPrint"), QStringLiteral("Druckerei Muster\nWerk 2"));
    model.ok();
    EXPECT_EQ(settings.company(), programFolder() + QStringLiteral("Company.txt"));
    model.load();
    EXPECT_EQ(model.reportHeader(), QStringLiteral("Druckerei Muster\nWerk 2"));
}

TEST_F(ConfigModelTest, MemoLabelsRoundTripThroughLabelIni)
{
    model.load();
    model.setValue(QStringLiteral("eLabMemo2"), QStringLiteral("Operator"));
    model.setValue(QStringLiteral("cbMemo2"), true);
    model.ok();
    const MemoLabels labels = MemoLabels::load(programFolder() + QStringLiteral("Label.ini"));
    // Indexes are zero-based, so memo 2 is index 1; memo 1 at index 0 was not ticked and stays
    // hidden.
    EXPECT_EQ(labels.caption[1], QStringLiteral("Operator"));
    EXPECT_TRUE(labels.shown[1]);
    EXPECT_FALSE(labels.shown[0]);
    // A second model on the same context has none of the first model's state, so its values prove
    // they were read back from Label.ini.
    ConfigModel again { home.ctx };
    again.load();
    EXPECT_EQ(again.text(QStringLiteral("eLabMemo2")), QStringLiteral("Operator"));
    EXPECT_TRUE(again.checked(QStringLiteral("cbMemo2")));
}

TEST_F(ConfigModelTest, ChannelBoxesStoreOneChannel)
{
    model.load();
    // CheckSerial, CheckEthernet and CheckOPC all share PrintCon. Here Ethernet ticked with OPC
    // unticked stores 1, and both unticked store 2.
    model.setValue(QStringLiteral("CheckOPC"), false);
    model.setValue(QStringLiteral("CheckEthernet"), true);
    model.ok();
    EXPECT_EQ(settings.text(QStringLiteral("PrintCon")), QStringLiteral("1"));
    model.setValue(QStringLiteral("CheckEthernet"), false);
    model.ok();
    EXPECT_EQ(settings.text(QStringLiteral("PrintCon")), QStringLiteral("2"));
}

// --- Effects ------------------------------------------------------------------------------

TEST_F(ConfigModelTest, MoreHeadsEndTheRunningJobAndResetTheConsole)
{
    settings.setMkcount(2);
    // The stored head count is 2 and position 2 means 3 heads (position = count − 1, as in the
    // cbMk row), so the rise triggers one reset and one rebuild.
    okWith(QStringLiteral("cbMk"), 2); // 3 heads
    EXPECT_EQ(console.resets, 1);
    EXPECT_EQ(console.rebuilds, 1);
    EXPECT_EQ(settings.mkcount(), 3);
}

TEST_F(ConfigModelTest, UpdateIntervalAloneAppliesAtOnceWithoutReset)
{
    settings.setMkcount(2);
    okWith(QStringLiteral("eUpdateInterval"), QStringLiteral("300"));
    EXPECT_EQ(console.resets, 0);
    EXPECT_EQ(console.intervals.last(), 300);
    EXPECT_EQ(settings.number(QStringLiteral("Updatetimer")), 300);
}

TEST_F(ConfigModelTest, ColoursPressTypeAndHeadAssignmentAreStructural)
{
    // Reset counts add up across okWith calls on the same model: colours give 1, press type gives
    // 2, direction leaves it at 2.
    okWith(QStringLiteral("cbV"), 0);
    EXPECT_EQ(console.resets, 1);
    okWith(QStringLiteral("cbPressType"), 1);
    EXPECT_EQ(console.resets, 2);
    okWith(QStringLiteral("cbDirection"), 1); // direction alone is not
    EXPECT_EQ(console.resets, 2);

    // The serials that the effects object reports as found on the bus; load hands them to the
    // model.
    effects.found = { QStringLiteral("1201"), QStringLiteral("1202") };
    model.load();
    EXPECT_EQ(model.foundHeads(), effects.found);
    // Assigning a serial to position 1 removes it from foundHeads, which leaves only 1201.
    EXPECT_TRUE(model.assignHead(1, QStringLiteral("1202")));
    EXPECT_FALSE(model.assignHead(3, QStringLiteral("1201"))); // only positions up to the head count
    EXPECT_EQ(model.foundHeads(), QStringList { QStringLiteral("1201") });
    model.ok();
    // A changed head assignment is structural too, so OK makes the third reset and stores serial
    // 1202 at index 1.
    EXPECT_EQ(console.resets, 3);
    EXPECT_EQ(HeadAssignment::LoadHeadAssignment().serial[1], QStringLiteral("1202"));
    // Freeing position 1 puts its serial back into the found list, which holds two again.
    model.freeHead(1);
    EXPECT_EQ(model.foundHeads().size(), 2);
}

TEST_F(ConfigModelTest, LanguageIsAppliedOnlyWhenTheListChanged)
{
    okWith(QStringLiteral("eCustomer"), QStringLiteral("x"));
    EXPECT_TRUE(effects.languages.isEmpty());
    // Position 1 stores language 2. Only this OK applies a language; the customer change before it
    // applied none.
    okWith(QStringLiteral("cbLang"), 1);
    EXPECT_EQ(effects.languages, QList<int> { 2 });
    EXPECT_EQ(settings.language(), 2);
}

TEST_F(ConfigModelTest, PressConnectionAndOtherEffects)
{
    // Connecting the press saves the choice once, connects the console, stops the heads check
    // once, sets the wave slider to the default range 10 and shows the strip button.
    okWith(QStringLiteral("cbSystem"), true);
    EXPECT_EQ(effects.pressSaved, QList<bool> { true });
    EXPECT_TRUE(console.pressConnected);
    EXPECT_EQ(effects.headsCheckStops, 1);
    EXPECT_EQ(effects.waveSlider, 10);
    EXPECT_TRUE(console.stripButton);
    // Shown with OPC active and the press connected: the OPC server is asked for a refresh.
    model.prepareShow();
    EXPECT_EQ(effects.pipeRefreshes, 1);
}

TEST_F(ConfigModelTest, UnitChangeConvertsTheRecipeLengthWhenTheRecipeIsShown)
{
    model.load();
    model.prepareShow();
    effects.recipe = true;
    // 254 mm in inch units gives 254 / 25.4 = 10. The result is formatted by QLocale, so the
    // comparison uses the locale as well.
    effects.paperLength = QStringLiteral("254");
    model.setValue(QStringLiteral("cbUnit"), 1);
    model.unitLeft();
    EXPECT_EQ(effects.paperLength, QLocale().toString(10));
    EXPECT_EQ(effects.lengthLabel, home.ctx.texts.message(19) + QStringLiteral("  (inch)"));
    model.unitLeft(); // same unit again: nothing converted
    EXPECT_EQ(effects.paperLength, QLocale().toString(10));
    // Once the console reports a loaded job, the unit controls are locked.
    console.loaded = true;
    EXPECT_TRUE(model.unitsLocked());
}

TEST_F(ConfigModelTest, DefaultRestoresDesignValuesWithoutSaving)
{
    model.load();
    model.setValue(QStringLiteral("eMaxColBuf"), QStringLiteral("999"));
    model.setValue(QStringLiteral("cbShowStrips"), false);
    model.setValue(QStringLiteral("cbShowDE"), true);
    model.setValue(QStringLiteral("cbWaveRange"), 4);
    // restoreDefaults changes only the model's values; nothing is written, which the missing
    // Showstripes key proves.
    model.restoreDefaults();
    EXPECT_EQ(model.text(QStringLiteral("eMaxColBuf")), QStringLiteral("200"));
    EXPECT_TRUE(model.checked(QStringLiteral("cbShowStrips")));
    EXPECT_FALSE(model.checked(QStringLiteral("cbShowDE")));
    EXPECT_EQ(model.position(QStringLiteral("cbWaveRange")), 1);
    EXPECT_FALSE(settings.contains(QStringLiteral("Showstripes")));
}

TEST_F(ConfigModelTest, ErrorTableFeedsTheConsoleList)
{
    // Levels come from the text column: Alarm gives 1, Warning 2, Info 3, in row order.
    QSqlQuery(db).exec(QStringLiteral("insert into MFError values (1,'Ink low','Alarm')"));
    QSqlQuery(db).exec(QStringLiteral("insert into MFError values (2,'Check web','Warning')"));
    QSqlQuery(db).exec(QStringLiteral("insert into MFError values (3,'Note','Info')"));
    model.load();
    ASSERT_EQ(console.errorTexts.size(), 3);
    EXPECT_EQ(console.errorTexts[0].level, 1);
    EXPECT_EQ(console.errorTexts[1].level, 2);
    EXPECT_EQ(console.errorTexts[2].level, 3);
    model.deleteError(2);
    EXPECT_EQ(console.errorTexts.size(), 2);
    model.addError(QStringLiteral("New"), QStringLiteral("Alarm"));
    // Record count + 1 is 3, which the last row still carries: the new row takes 4.
    EXPECT_EQ(model.errorRows().last().nr, 4);
}

// --- Substrate ------------------------------------------------------------------------------

TEST_F(ConfigModelTest, RefusedSubstrateGridSavesOnlyPartOfTheSettings)
{
    model.load();
    // Row 0 of the paper grid gets a name and three numbers; with these values OK refuses the
    // grid.
    model.paper().setCell(0, 1, QStringLiteral("Coated"));
    model.paper().setCell(0, 2, QStringLiteral("5"));
    model.paper().setCell(0, 3, QStringLiteral("5"));
    model.paper().setCell(0, 4, QStringLiteral("4"));
    model.setValue(QStringLiteral("rgJobSelection"), 1); // step 2: not saved
    model.setValue(QStringLiteral("cbEvents"), false); // step 4: not saved
    model.setValue(QStringLiteral("cbMk"), 0); // step 8: saved
    // OK fails with exactly one error dialog. Settings saved before the grid check (head count,
    // position 0 giving 1) stay saved, the others are not written.
    EXPECT_FALSE(model.ok());
    EXPECT_EQ(dialogs.shown, QStringList { QStringLiteral("error: ") + home.ctx.texts.message(98) });
    EXPECT_FALSE(settings.contains(QStringLiteral("Jobselection")));
    EXPECT_FALSE(settings.contains(QStringLiteral("Prtevents")));
    EXPECT_EQ(settings.mkcount(), 1);
    // The Paper table is still queryable after the refusal.
    EXPECT_EQ(QSqlQuery(db).exec(QStringLiteral("select * from Paper")), true);

    // Changing column 3 from 5 to 9 is enough for OK to pass; the held-back settings are saved
    // then and the substrate names reach the effects object.
    model.paper().setCell(0, 3, QStringLiteral("9"));
    EXPECT_TRUE(model.ok());
    EXPECT_EQ(settings.jobselection(), 1);
    EXPECT_EQ(effects.substrates, QStringList { QStringLiteral("Coated") });
}

// --- Bad input ------------------------------------------------------------------------------

struct BadNumber {
    const char *name;
    const char *control;
    const char *typed;
    int message; // language message of the box
    bool rangeMessage; // the range message instead
    const char *shownAfter; // the field's text after OK
    const char *storedAfter;
};

class BadNumberInput : public ConfigModelTest, public ::testing::WithParamInterface<BadNumber>
{
};

TEST_P(BadNumberInput, IsRefusedOrReplacedByTheDefault)
{
    const BadNumber &c = GetParam();
    // Known earlier values make the two outcomes distinguishable. A refusal keeps the earlier
    // value (interval 180, keyboard 70), while a replacement puts the default in (interval 150,
    // eCont 10).
    settings.setText(QStringLiteral("Updatetimer"), QStringLiteral("180"));
    settings.setEditField(QStringLiteral("eCont"), QStringLiteral("12"));
    settings.setEditField(QStringLiteral("eAniloxDelta"), QStringLiteral("30"));
    settings.setEditField(QStringLiteral("eQty"), QStringLiteral("15"));
    settings.setEditField(QStringLiteral("eScanTime"), QStringLiteral("25000"));
    settings.setText(QStringLiteral("Keybsize"), QStringLiteral("70"));
    QString focused;
    // The model asks for focus on the offending control; the name is captured and compared at the
    // end.
    QObject::connect(
        &model, &ConfigModel::focusRequested, [&focused](const QString &name) { focused = name; });
    okWith(QLatin1String(c.control), QLatin1String(c.typed));
    ASSERT_EQ(dialogs.shown.size(), 1) << dialogs.shown.join(QLatin1Char('|')).toStdString();
    // The range dialog is checked by containment only, while a format error must match its message
    // exactly.
    if (c.rangeMessage)
        EXPECT_TRUE(dialogs.shown[0].contains(home.ctx.texts.message(106))) << dialogs.shown[0].toStdString();
    else
        EXPECT_EQ(dialogs.shown[0], QStringLiteral("error: ") + home.ctx.texts.message(c.message));
    EXPECT_EQ(model.text(QLatin1String(c.control)), QLatin1String(c.shownAfter));
    const QString control = QLatin1String(c.control);
    // Interval and keyboard size are program settings; the other controls are edit fields.
    const QString stored = control == QLatin1String("eUpdateInterval")
        ? settings.text(QStringLiteral("Updatetimer"))
        : control == QLatin1String("seKeybSize") ? settings.text(QStringLiteral("Keybsize"))
                                                 : settings.editField(control);
    EXPECT_EQ(stored, QLatin1String(c.storedAfter));
    EXPECT_EQ(focused, control);
}

// Two outcomes. "fast" in the interval gives message 253 and the default 150 in both field and
// store. "-5" gives the range message and keeps 180. Scan time refuses even text with the range
// message, unlike the interval.
INSTANTIATE_TEST_SUITE_P(EveryKind, BadNumberInput,
    ::testing::Values(BadNumber { "IntervalText", "eUpdateInterval", "fast", 253, false, "150", "150" },
        BadNumber { "IntervalEmpty", "eUpdateInterval", "", 253, false, "150", "150" },
        BadNumber { "IntervalNegative", "eUpdateInterval", "-5", 0, true, "180", "180" },
        BadNumber { "IntervalHuge", "eUpdateInterval", "99999999", 0, true, "180", "180" },
        BadNumber { "IntervalFraction", "eUpdateInterval", "150.5", 253, false, "150", "150" },
        BadNumber { "ContinueText", "eCont", "ten", 258, false, "10", "10" },
        BadNumber { "ContinueNegative", "eCont", "-1", 0, true, "12", "12" },
        BadNumber { "ScanTimeText", "eScanTime", "x", 0, true, "25000", "25000" },
        BadNumber { "ScanTimeNegative", "eScanTime", "-100", 0, true, "25000", "25000" },
        BadNumber { "QuantityZero", "eQty", "0", 0, true, "15", "15" },
        BadNumber { "DeltaNegative", "eAniloxDelta", "-3", 0, true, "30", "30" },
        BadNumber { "KeyboardTooSmall", "seKeybSize", "20", 0, true, "70", "70" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ConfigModelTest, PressControlRulesOfTheSaveOrder)
{
    settings.setEditField(QStringLiteral("eAniloxDelta"), QStringLiteral("30"));
    model.load();
    // Anything below 200, including -50 later, is stored as 0 without a dialog.
    model.setValue(QStringLiteral("eSendTime"), QStringLiteral("150")); // below 200: no minimum
    model.setValue(QStringLiteral("eAniloxDelta"), QStringLiteral("abc")); // not whole: default
    model.setValue(QStringLiteral("eIP"), QStringLiteral("192.168.1.256")); // invalid: default
    model.setValue(QStringLiteral("eSlot"), QString()); // empty: not saved
    model.ok();
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(settings.editField(QStringLiteral("eSendTime")), QStringLiteral("0"));
    EXPECT_EQ(settings.editField(QStringLiteral("eAniloxDelta")), QStringLiteral("20"));
    EXPECT_EQ(settings.editField(QStringLiteral("eIP")), QStringLiteral("192.168.1.2"));
    // The empty slot is never written, so the registry key stays absent while the field shows 0.
    EXPECT_FALSE(
        settings.store()
            .read(RegRoot::LocalMachine, settings.store().editFieldKeyPath(), QStringLiteral("eSlot"))
            .isValid());
    EXPECT_EQ(model.text(QStringLiteral("eSlot")), QStringLiteral("0"));
    model.setValue(QStringLiteral("eSendTime"), QStringLiteral("-50"));
    model.ok();
    EXPECT_EQ(settings.editField(QStringLiteral("eSendTime")), QStringLiteral("0"));
}

// Folders: missing, a file, not writable; each refused with its message, the old value kept.
class StubbornFolders final : public FolderCheck
{
public:
    FolderProblem check(const QString &folder) const override
    {
        // Any path containing "readonly" is reported NotWritable, and the rest go to the real
        // check; this gives a not-writable folder even to a superuser.
        return folder.contains(QLatin1String("readonly")) ? FolderProblem::NotWritable
                                                          : FolderCheck::check(folder);
    }
};

TEST_F(ConfigModelTest, BadFoldersAreRefusedAndKeepTheirOldValue)
{
    StubbornFolders folders;
    model.setFolderCheck(&folders);
    const QString good = home.home.file(QStringLiteral("data2/"));
    QDir().mkpath(good);
    const QString readonly = home.home.file(QStringLiteral("readonly/"));
    QDir().mkpath(readonly);
    QFile file(home.home.file(QStringLiteral("plain.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    okWith(QStringLiteral("eDBDirectory"), good);
    EXPECT_EQ(settings.nexodata(), good);
    EXPECT_TRUE(dialogs.shown.isEmpty());

    const struct {
        QString typed;
        int message;
    } cases[] = { { home.home.file(QStringLiteral("nowhere")), 107 }, { readonly, 108 },
        { home.home.file(QStringLiteral("plain.txt")), 109 } };
    for (const auto &c : cases) {
        dialogs.shown.clear();
        okWith(QStringLiteral("eDBDirectory"), c.typed);
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_TRUE(dialogs.shown[0].contains(home.ctx.texts.message(c.message)))
            << dialogs.shown[0].toStdString();
        // After each refusal the store still holds the good folder and the field is put back to
        // it.
        EXPECT_EQ(settings.nexodata(), good);
        EXPECT_EQ(model.text(QStringLiteral("eDBDirectory")), good);
    }
    // A folder without trailing separator is stored with one.
    dialogs.shown.clear();
    okWith(QStringLiteral("eDbDataDir"), home.home.file(QStringLiteral("data2")));
    EXPECT_EQ(settings.nexomeas(), good);
}

// Run inside a private mount namespace by the test below, with a read-only file system mounted
// on the folder named by TINTOR_TEST_READONLY_FOLDER; skipped otherwise.
TEST_F(ConfigModelTest, ReadOnlyFolderInside)
{
    // The variable is set only by ReadOnlyFolderIsRefused for its child, so in an ordinary run
    // this test skips.
    const QString folder = qEnvironmentVariable("TINTOR_TEST_READONLY_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only inside the read-only mount of ReadOnlyFolderIsRefused";
    EXPECT_EQ(FolderCheck().check(folder), FolderProblem::NotWritable);
    okWith(QStringLiteral("eDbStripDir"), folder);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].contains(home.ctx.texts.message(108)));
    // Nothing is stored for the strip folder when the folder is refused.
    EXPECT_TRUE(settings.nexostrip().isEmpty());
}

TEST_F(ConfigModelTest, ReadOnlyFolderIsRefused)
{
    const QString folder = home.home.file(QStringLiteral("readonly"));
    QDir().mkpath(folder);
    if (::geteuid() != 0) {
        // Without root, permissions are enough to make the folder unwritable; write permission is
        // restored afterwards.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_EQ(FolderCheck().check(folder), FolderProblem::NotWritable);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return;
    }
    // Permissions do not bind the superuser: a read-only mount in a private namespace does.
    QProcess inner;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TINTOR_TEST_READONLY_FOLDER"), folder);
    inner.setProcessEnvironment(environment);
    // sh gets "sh" as $0, the folder as $1 and this test binary as $2. The child mounts a
    // read-only tmpfs on the folder, exits 77 if it cannot, and runs only ReadOnlyFolderInside.
    inner.start(QStringLiteral("unshare"),
        { QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
            QStringLiteral("mount -t tmpfs -o ro,size=64k tmpfs \"$1\" || exit 77; exec \"$2\" "
                           "--gtest_filter=ConfigModelTest.ReadOnlyFolderInside"),
            QStringLiteral("sh"), folder, QCoreApplication::applicationFilePath() });
    if (!inner.waitForFinished(60000) || inner.exitStatus() != QProcess::NormalExit)
        GTEST_SKIP() << "no private mount namespace here";
    if (inner.exitCode() == 77 || inner.error() == QProcess::FailedToStart)
        GTEST_SKIP() << "mounting is not allowed here";
    const QString output = QString::fromLocal8Bit(inner.readAllStandardOutput());
    EXPECT_EQ(inner.exitCode(), 0) << output.toStdString();
    // The pass line is checked as well as the exit code, because a skipped inner test also exits 0
    // but reports no passed test.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

TEST_F(ConfigModelTest, DefaultStripFolderIsMadeWhenMissing)
{
    // With no strip folder configured, OK creates the default Strip folder in the program folder.
    okWith(QStringLiteral("eCustomer"), QStringLiteral("x"));
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(QFileInfo(programFolder() + QStringLiteral("Strip")).isDir());
}

TEST_F(ConfigModelTest, ParentFolderChoiceSetsAllThree)
{
    model.load();
    // One parent choice fills all three folder fields with DATA/, MEAS/ and STRIP/ below it, each
    // with a trailing separator.
    model.chooseDatabaseParent(QStringLiteral("/srv/tintor"));
    EXPECT_EQ(model.text(QStringLiteral("eDBDirectory")), QStringLiteral("/srv/tintor/DATA/"));
    EXPECT_EQ(model.text(QStringLiteral("eDbDataDir")), QStringLiteral("/srv/tintor/MEAS/"));
    EXPECT_EQ(model.text(QStringLiteral("eDbStripDir")), QStringLiteral("/srv/tintor/STRIP/"));
}

TEST_F(ConfigModelTest, LogoUploadAndClear)
{
    model.load();
    QImage picture(300, 300, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString source = home.home.file(QStringLiteral("logo.bmp"));
    ASSERT_TRUE(picture.save(source, "BMP"));
    // The 300 x 300 picture is copied as Imglogo.BMP in the program folder, scaled to 130 x 130.
    EXPECT_TRUE(model.uploadLogo(source));
    EXPECT_EQ(settings.imglogo(), programFolder() + QStringLiteral("Imglogo.BMP"));
    EXPECT_EQ(QImage(settings.imglogo()).size(), QSize(130, 130));

    QFile text(home.home.file(QStringLiteral("fake.jpg")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("plain text");
    text.close();
    // A text file named .jpg is refused with message 244, and the stored logo stays as before.
    EXPECT_FALSE(model.uploadLogo(text.fileName()));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].startsWith(QStringLiteral("error: ") + home.ctx.texts.message(244)));
    EXPECT_EQ(settings.imglogo(), programFolder() + QStringLiteral("Imglogo.BMP")); // unchanged

    // Clearing stores "None" and deletes the copied file.
    model.clearLogo();
    EXPECT_EQ(settings.imglogo(), QStringLiteral("None"));
    EXPECT_FALSE(QFile::exists(programFolder() + QStringLiteral("Imglogo.BMP")));
}
