/*
 * Tests AlarmRegistry, which turns panel classes and system errors into entries, list rows, log
 * rows, a status light and lamp calls. It also tests AlarmListModel's scrolling, trailing empty
 * row and trimming over many rows. The settings helper sets whether pre-alarms are shown and the
 * log repeat limit in seconds. listRows counts the data rows that hold text. Time only moves
 * through the rig's clock, so the buzzer pulse and the repeat limit are driven by advance and
 * serviceTimers.
 */
#include "EvaluationFixture.h"

#include <gtest/gtest.h>

using namespace tintor;
using namespace tintor::test;

namespace
{

class AlarmRegistryTest : public ::testing::Test
{
protected:
    EvaluationRig rig;
    AlarmRegistry &alarms = rig.alarms;

    // errRep 0 leaves the log repeat limit off, as the later tests that log every change rely on.
    void settings(bool showPrealarm, int errRep = 0)
    {
        AlarmSettings s = alarms.settings();
        s.showPrealarm = showPrealarm;
        s.errRepSeconds = errRep;
        alarms.setSettings(s);
    }
    // Text rows of the main list (data rows with text).
    int listRows() const
    {
        int n = 0;
        // Data rows start at 1 and run to lastRow, which is normally the empty trailing row.
        for (int r = 1; r <= alarms.alarmList().lastRow(); ++r)
            n += alarms.alarmList().rowEmpty(r) ? 0 : 1;
        return n;
    }
};

TEST_F(AlarmRegistryTest, RepeatedAlarmsWriteOneRowAndAChangeToPrealarmASecond)
{
    settings(true);
    alarms.applyPanelClass(2, 1, FieldClass::Alarm, 12);
    rig.clock.advance(50);
    // The repeated alarm on the same panel adds no row, and the row keeps the first deviation,
    // +12, not +14.
    alarms.applyPanelClass(2, 1, FieldClass::Alarm, 14);
    EXPECT_EQ(listRows(), 1);
    EXPECT_EQ(alarms.alarmList().cell(1, 0), QStringLiteral("1"));
    EXPECT_EQ(alarms.alarmList().cell(1, 2), QStringLiteral("4"));
    EXPECT_EQ(alarms.alarmList().cell(1, 3), QStringLiteral("Unit 2 Head 1 Deviation +12"));
    EXPECT_EQ(alarms.alarmList().rowColour(1), AlarmRegistry::Red);
    rig.clock.advance(50);
    // A change of class on the same panel writes a new row with code 3 and a white colour.
    alarms.applyPanelClass(2, 1, FieldClass::Prealarm, -7);
    EXPECT_EQ(listRows(), 2);
    EXPECT_EQ(alarms.alarmList().cell(2, 2), QStringLiteral("3"));
    EXPECT_EQ(alarms.alarmList().cell(2, 3), QStringLiteral("Unit 2 Head 1 Deviation -7"));
    EXPECT_EQ(alarms.alarmList().rowColour(2), AlarmRegistry::White);
    EXPECT_TRUE(alarms.alarmList().rowEmpty(alarms.alarmList().lastRow())); // always ends empty
    EXPECT_EQ(rig.log.alarms.size(), 2u);
}

TEST_F(AlarmRegistryTest, PrealarmsWriteNoRowsWhenNotShownAndMarkedWarning)
{
    settings(false);
    // With pre-alarms hidden, no rows are written, but entry 3 becomes active. The level turns to
    // warning with an amber light while the text stays OK. A positive deviation marks the panel
    // rising and a negative one falling.
    alarms.applyPanelClass(1, 1, FieldClass::Prealarm, 6);
    alarms.applyPanelClass(1, 2, FieldClass::Prealarm, -6);
    EXPECT_EQ(listRows(), 0);
    EXPECT_TRUE(alarms.entry(3).active);
    EXPECT_EQ(alarms.level(), AlarmRegistry::LevelWarning);
    EXPECT_EQ(alarms.statusColour(), AlarmRegistry::Amber);
    EXPECT_EQ(alarms.statusText(), QStringLiteral("OK"));
    EXPECT_EQ(rig.panels.at(1, 1).mark, PanelMark::PrealarmRising);
    EXPECT_EQ(rig.panels.at(1, 2).mark, PanelMark::PrealarmFalling);
    EXPECT_EQ(rig.panels.at(1, 2).tone, DeviationTone::Amber);
}

TEST_F(AlarmRegistryTest, ErrRepLimitsLogRowsWhileTheListShowsEveryChange)
{
    settings(true, 60);
    // Rows are numbered from 1 and one change comes each second. Row 1 is logged at 0 s; row 62
    // comes at 61 s, the first change more than 60 s later.
    for (int k = 0; k < 120; ++k) { // two minutes, one measurement a second
        alarms.applyPanelClass(3, 2, k % 2 ? FieldClass::Prealarm : FieldClass::Alarm, 15);
        rig.clock.advance(1000);
    }
    EXPECT_EQ(listRows(), 120);
    EXPECT_EQ(rig.log.alarms.size(), 2u); // at 0 s and after more than 60 s
    EXPECT_EQ(rig.log.alarms[1].row, 62);
    // other panels have their own limit; system errors are always written
    alarms.applyPanelClass(4, 2, FieldClass::Alarm, 15);
    alarms.raiseLostHead(3);
    EXPECT_EQ(rig.log.alarms.size(), 4u);
    EXPECT_EQ(rig.log.alarms.back().text, QStringLiteral("No data: Head 3"));
    // nothing goes to the log screen while not recording
    rig.run.recordingOn = false;
    alarms.applyPanelClass(5, 2, FieldClass::Alarm, 15);
    EXPECT_EQ(rig.log.alarms.size(), 4u);
}

// A shift of alarms: the main list keeps its newest rows only, their numbers going on counting,
// the view on the newest rows and the last row empty; the log screen gets every number.
TEST_F(AlarmRegistryTest, TheAlarmListKeepsItsNewestRowsOverAShift)
{
    settings(true);
    // Twice MaxRows plus 50 changes make the list trim more than once.
    const int changes = 2 * AlarmListModel::MaxRows + 50;
    for (int k = 0; k < changes; ++k) {
        alarms.applyPanelClass(1, 1, k % 2 ? FieldClass::Prealarm : FieldClass::Alarm, 15);
        alarms.alarmList().ensureTrailingEmptyRow();
        rig.clock.advance(1);
    }
    const AlarmListModel &list = alarms.alarmList();
    EXPECT_LE(list.lastRow(), AlarmListModel::MaxRows + 1);
    EXPECT_GE(list.lastRow(), AlarmListModel::MaxRows - AlarmListModel::TrimRows);
    EXPECT_TRUE(list.rowEmpty(list.lastRow()));
    // Text rows hold consecutive numbers ending at the number of changes, so row 1 holds changes -
    // (lastRow - 2).
    EXPECT_EQ(list.cell(list.lastRow() - 1, 0), QString::number(changes));
    EXPECT_EQ(list.cell(1, 0).toInt(), changes - list.lastRow() + 2);
    // The view stays on the newest VisibleRows rows of the grid.
    EXPECT_EQ(list.topRow(), list.gridRowCount() - AlarmListModel::VisibleRows);
    ASSERT_EQ(rig.log.alarms.size(), static_cast<size_t>(changes));
    EXPECT_EQ(rig.log.alarms.back().row, changes);
}

TEST_F(AlarmRegistryTest, TwoAlarmsInARowSoundTheBuzzerOnce)
{
    settings(true);
    alarms.applyPanelClass(1, 1, FieldClass::Alarm, 20);
    alarms.applyPanelClass(2, 1, FieldClass::Alarm, 20);
    // The second alarm makes no lamp call: the lamp already shows 4 and the buzzer pulse is
    // running.
    EXPECT_EQ(rig.lamp.calls, QStringList({ "SetIOStatus(1,4)", "SetSingleIO(1,4,1)" }));
    EXPECT_TRUE(alarms.timerAlarmActive());
    // The pulse lasts 1000 ms: it is still on at 999 ms and switches off with SetSingleIO(1,4,0)
    // at 1000 ms.
    rig.clock.advance(999);
    alarms.serviceTimers();
    EXPECT_TRUE(alarms.timerAlarmActive());
    rig.clock.advance(1);
    alarms.serviceTimers();
    EXPECT_FALSE(alarms.timerAlarmActive());
    EXPECT_EQ(rig.lamp.calls.last(), QStringLiteral("SetSingleIO(1,4,0)"));
    EXPECT_EQ(rig.lamp.calls.count(QStringLiteral("SetSingleIO(1,4,1)")), 1);
}

TEST_F(AlarmRegistryTest, AlarmAgainWithinThePulseDoesNotSoundTwice)
{
    settings(true);
    alarms.applyPanelClass(1, 1, FieldClass::Alarm, 20);
    // The pre-alarm sets the lamp to 0 and then 2. The alarm that follows sets 4 again without a
    // buzzer call because the pulse has not ended.
    alarms.applyPanelClass(1, 1, FieldClass::Prealarm, 7); // level 2
    alarms.applyPanelClass(1, 1, FieldClass::Alarm, 20); // level 1 again, pulse still running
    EXPECT_EQ(rig.lamp.calls,
        QStringList({ "SetIOStatus(1,4)", "SetSingleIO(1,4,1)", "SetIOStatus(1,0)", "SetIOStatus(1,2)",
            "SetIOStatus(1,4)" }));
    rig.clock.advance(1000);
    alarms.serviceTimers();
    // Once the pulse has ended and the panel is back in tolerance, a new alarm sounds the buzzer a
    // second time.
    alarms.applyPanelClass(1, 1, FieldClass::InTolerance, 0);
    alarms.applyPanelClass(1, 1, FieldClass::Alarm, 20);
    EXPECT_EQ(rig.lamp.calls.count(QStringLiteral("SetSingleIO(1,4,1)")), 2);
}

TEST_F(AlarmRegistryTest, LevelsDriveStatusLightAndLamp)
{
    settings(true);
    alarms.applyPanelClass(1, 1, FieldClass::Alarm, 20);
    EXPECT_EQ(alarms.statusColour(), AlarmRegistry::Red);
    EXPECT_EQ(alarms.statusText(), QStringLiteral("ALARM")); // decided by entry 4
    alarms.applyPanelClass(1, 1, FieldClass::InTolerance, 0);
    EXPECT_EQ(alarms.level(), AlarmRegistry::LevelNormal);
    EXPECT_EQ(alarms.statusColour(), AlarmRegistry::Green);
    EXPECT_EQ(alarms.statusText(), QStringLiteral("OK"));
    EXPECT_EQ(rig.panels.at(1, 1).mark, PanelMark::Ok);
    EXPECT_EQ(rig.panels.at(1, 1).tone, DeviationTone::Silver);
    // Returning to tolerance switches the lamp to 0 and then 1.
    EXPECT_EQ(rig.lamp.calls.mid(rig.lamp.calls.size() - 2),
        QStringList({ "SetIOStatus(1,0)", "SetIOStatus(1,1)" }));
    // the list scrolled so that its empty last row is on top
    EXPECT_EQ(alarms.alarmList().topRow(), alarms.alarmList().lastRow());
    EXPECT_EQ(alarms.lastEntryRaised(), 0);

    // Without a job, the light turns gray instead of green once the panel is back in tolerance.
    rig.run.job = false;
    alarms.applyPanelClass(1, 1, FieldClass::Alarm, 20);
    alarms.applyPanelClass(1, 1, FieldClass::InTolerance, 0);
    EXPECT_EQ(alarms.statusColour(), AlarmRegistry::Gray);
}

TEST_F(AlarmRegistryTest, AStandingLevelIsShownOnTheLampAgainWithoutTheBuzzer)
{
    settings(true);
    // With nothing standing, showStandingLevelOnLamp returns false and makes no call. Otherwise it
    // repeats the level's lamp calls without SetSingleIO.
    EXPECT_FALSE(alarms.showStandingLevelOnLamp()); // nothing stands
    EXPECT_TRUE(rig.lamp.calls.isEmpty());

    struct Case {
        FieldClass cls;
        QStringList lamp;
    };
    const Case cases[] = { { FieldClass::Alarm, { "SetIOStatus(1,4)" } },
        { FieldClass::Prealarm, { "SetIOStatus(1,0)", "SetIOStatus(1,2)" } } };
    for (const Case &c : cases) {
        alarms.applyPanelClass(1, 1, c.cls, 20);
        rig.lamp.calls.clear();
        EXPECT_TRUE(alarms.showStandingLevelOnLamp());
        EXPECT_EQ(rig.lamp.calls, c.lamp);
        alarms.applyPanelClass(1, 1, FieldClass::InTolerance, 0);
    }
    rig.lamp.calls.clear();
    EXPECT_FALSE(alarms.showStandingLevelOnLamp());
    EXPECT_TRUE(rig.lamp.calls.isEmpty());
}

TEST_F(AlarmRegistryTest, ListTitlesAreTheLanguageMessagesAndFollowTheLanguage)
{
    // Reads the horizontal header text of every column.
    const auto titles = [this] {
        QStringList t;
        for (int c = 0; c < AlarmListModel::Columns; ++c)
            t << alarms.alarmList().headerData(c, Qt::Horizontal).toString();
        return t;
    };
    const QStringList english { "No.", "Time", "Code", "Message" };
    const QStringList german { "Nr.", "Zeit", "Code", "Meldung" };
    for (const QStringList &language : { english, german }) {
        // Messages 30 to 33 supply the column titles; emitting languageApplied makes the list read
        // them again.
        for (int c = 0; c < AlarmListModel::Columns; ++c)
            rig.texts.setMessage(30 + c, language[c]);
        emit rig.texts.languageApplied(language == english ? 1 : 2);
        EXPECT_EQ(titles(), language);
    }
    // A list made after the language was loaded has its titles at once.
    AlarmRegistry later(rig.clock, rig.run, rig.lamp, nullptr, rig.panels, rig.texts);
    EXPECT_EQ(later.alarmList().headerData(3, Qt::Horizontal).toString(), QStringLiteral("Meldung"));
}

TEST_F(AlarmRegistryTest, LampAbsentOrOffIsNeverCalled)
{
    // With the lamp absent, even the alarm timer makes no call, but the status light still turns
    // red.
    rig.lamp.present = false;
    alarms.applyPanelClass(1, 1, FieldClass::Alarm, 20);
    alarms.TimerAlarmTimer();
    EXPECT_TRUE(rig.lamp.calls.isEmpty());
    EXPECT_EQ(alarms.statusColour(), AlarmRegistry::Red);

    rig.lamp.present = true;
    AlarmSettings s = alarms.settings();
    // With lampOn cleared, neither a return to tolerance nor a pre-alarm reaches the lamp.
    s.lampOn = false;
    alarms.setSettings(s);
    alarms.applyPanelClass(1, 1, FieldClass::InTolerance, 0);
    alarms.applyPanelClass(1, 1, FieldClass::Prealarm, 8);
    EXPECT_TRUE(rig.lamp.calls.isEmpty());
}

TEST_F(AlarmRegistryTest, LostHeadIsASystemErrorSuppressedInSimulation)
{
    // A lost head raises entry 2, which sets ERROR, red, and the head's text on the status line.
    rig.run.lost[1] = true;
    alarms.raiseLostHead(1);
    EXPECT_TRUE(alarms.entry(2).active);
    EXPECT_EQ(alarms.statusText(), QStringLiteral("ERROR"));
    EXPECT_EQ(alarms.statusColour(), AlarmRegistry::Red);
    EXPECT_EQ(alarms.statusLineText(), QStringLiteral("No data: Head 1"));
    EXPECT_EQ(alarms.statusLineColour(), AlarmRegistry::Red);
    // Clearing entry 2 hides the lost-head images once and returns the level to normal.
    alarms.ClearErr(2, 0, 0);
    EXPECT_FALSE(alarms.entry(2).active);
    EXPECT_EQ(rig.run.lostImagesHidden, 1);
    EXPECT_EQ(alarms.level(), AlarmRegistry::LevelNormal);

    // In simulation a lost head raises nothing.
    rig.run.simulation = true;
    alarms.raiseLostHead(2);
    EXPECT_FALSE(alarms.entry(2).active);
}

TEST_F(AlarmRegistryTest, EntriesWithoutRowsAndNumbersOutsideAreHarmless)
{
    // Only entries 1 and 2 are loaded. Entry 4 then reads as priority 0 with no text, yet a panel
    // alarm still makes it active.
    alarms.loadEntries({ { 1, QStringLiteral("System"), QStringLiteral("Alarm") },
        { 2, QStringLiteral("Lost"), QStringLiteral("Alarm") } });
    EXPECT_EQ(alarms.entryCount(), 2);
    EXPECT_EQ(alarms.entry(4).priority, 0);
    EXPECT_TRUE(alarms.entry(4).text.isEmpty());
    alarms.applyPanelClass(1, 1, FieldClass::Alarm, 20);
    EXPECT_TRUE(alarms.entry(4).active);
    EXPECT_EQ(alarms.level(), AlarmRegistry::LevelNormal); // priority 0 never decides
    EXPECT_EQ(listRows(), 1);

    // Numbers 0, 201 and -3, unit 17 and head 5 change nothing: no row is added. An unknown entry
    // such as 999 reads with empty text.
    alarms.SetErr(0, 0, 0);
    alarms.SetErr(201, 0, 0);
    alarms.ClearErr(-3, 0, 0);
    alarms.SetErr(4, 17, 1);
    alarms.SetErr(4, 1, 5);
    EXPECT_EQ(listRows(), 1);
    EXPECT_EQ(alarms.entry(999).text, QString());
}

TEST_F(AlarmRegistryTest, EmptyTableKeepsTheConsoleWorking)
{
    // With no entries loaded, the alarm and the lost head still write their two rows and set
    // ERROR.
    alarms.loadEntries({});
    EXPECT_EQ(alarms.entryCount(), 0);
    alarms.applyPanelClass(1, 1, FieldClass::Alarm, 20);
    alarms.raiseLostHead(1);
    EXPECT_EQ(alarms.statusText(), QStringLiteral("ERROR"));
    EXPECT_EQ(listRows(), 2);
}

TEST_F(AlarmRegistryTest, SecondPanelStateAndResets)
{
    // SetErr with a unit and a head records the entry number as that panel's second state.
    alarms.SetErr(5, 2, 2);
    EXPECT_TRUE(alarms.entry(5).active);
    EXPECT_EQ(alarms.panel(2, 2).secondState, 5);
    alarms.ClearErr(5, 2, 2);
    EXPECT_FALSE(alarms.entry(5).active);

    // a panel outside the used units does not keep an entry active
    alarms.SetErr(4, 9, 1);
    EXPECT_FALSE(alarms.entry(4).active);

    alarms.applyPanelClass(1, 1, FieldClass::Alarm, 20);
    // Resetting the console clears the entry and the panel state, turns the light gray and sets
    // LevelReset.
    alarms.resetConsole();
    EXPECT_FALSE(alarms.entry(4).active);
    EXPECT_EQ(alarms.panel(1, 1).panelState, 0);
    EXPECT_EQ(alarms.statusColour(), AlarmRegistry::Gray);
    EXPECT_EQ(alarms.level(), AlarmRegistry::LevelReset);
}

TEST(AlarmListModelTest, ScrollButtonsAndVisibleRows)
{
    AlarmListModel list;
    // An empty model has one row and a grid of two.
    EXPECT_EQ(list.gridRowCount(), 2);
    EXPECT_EQ(list.rowCount(), 1);
    // Each pass fills the current last row and adds a new one, so ten passes end at lastRow 11.
    for (int k = 1; k <= 10; ++k) {
        list.setRow(list.lastRow(), { QString::number(k), {}, {}, {} });
        list.addRow();
    }
    EXPECT_EQ(list.lastRow(), 11);
    list.setTopRow(3);
    // Three clicks up from row 3 stop at row 1.
    list.btnUpClick();
    list.btnUpClick();
    list.btnUpClick();
    EXPECT_EQ(list.topRow(), 1);
    // Twenty clicks down stop at row 11, the last row.
    for (int k = 0; k < 20; ++k)
        list.btnDownClick();
    EXPECT_EQ(list.topRow(), 11);
    // A row is added only when the last row holds text: 11 stays, then filling it gives 12.
    list.ensureTrailingEmptyRow();
    EXPECT_EQ(list.lastRow(), 11);
    list.setRow(11, { QStringLiteral("x"), {}, {}, {} });
    list.ensureTrailingEmptyRow();
    EXPECT_EQ(list.lastRow(), 12);
    // The new trailing row is white.
    EXPECT_EQ(list.rowColour(12), QColor(Qt::white));
}

TEST_F(AlarmRegistryTest, NewRowsStayInViewOfSevenRows)
{
    settings(true);
    // Twelve alternating changes on one panel write twelve rows, plus the empty last row, giving
    // lastRow 13.
    for (int k = 0; k < 12; ++k)
        alarms.applyPanelClass(1, 1, k % 2 ? FieldClass::Prealarm : FieldClass::Alarm, 15);
    const AlarmListModel &list = alarms.alarmList();
    EXPECT_EQ(list.lastRow(), 13);
    // the first row was added while the empty last row was on top: it became the top row, and
    // later rows keep the newest seven rows in view
    EXPECT_GE(list.topRow(), list.gridRowCount() - AlarmListModel::VisibleRows);
    EXPECT_LE(list.topRow(), 12);
}

} // namespace
