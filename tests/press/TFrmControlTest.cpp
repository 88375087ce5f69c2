/*
 * Tests the control screen TFrmControl, built over a PressControl with a fixed job, a serial
 * output on idle timers, a file settings store and an in-memory database holding an empty Params
 * table. The screen takes its options through a callback, so a test changes the fixture's options
 * and then opens the screen. The cases check which pages show, that reported values and queued
 * serial lines appear, that a curve is saved only once all its cells are filled, that the check
 * boxes of the three colour groups stay in step, and that controls carry an accessible name.
 */
#include "TFrmControl.h"

#include "ConsoleTimer.h"
#include "FileRegistryStore.h"
#include "MemoryDatabase.h"
#include "PressControl.h"
#include "SerialPressOutput.h"
#include "TestSupport.h"
#include "WallClock.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tintor;
using tintor::test::MemoryDatabase;

namespace
{

// Records only whether it was started; it never emits timeout, so the serial output paces nothing
// on its own here.
class IdleTimer final : public ConsoleTimer
{
public:
    void setInterval(int) override { }
    int interval() const override { return 0; }
    void start() override { active_ = true; }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }

private:
    bool active_ = false;
};

// A job of four colour units and two heads in which only unit 2, side 1 maps to field 3, and field
// 3 has a density only on head 1.
class OneUnitJob final : public InkControlPeers
{
public:
    int colourUnits() const override { return 4; }
    int headCount() const override { return 2; }
    int sysfield(int unit, int side) const override { return unit == 2 && side == 1 ? 3 : 0; }
    bool hasDensity(int field, int head) const override { return field == 3 && head == 1; }
};

class ControlScreen : public ::testing::Test
{
protected:
    // The screen gets a callback that returns the fixture's options, so changes to options are
    // seen at the next open.
    ControlScreen()
        : store(folder.path())
        , serial(sendTimer, retryTimer)
        , control(job, clock)
        , screen(control, serial, store, database.db, [this] { return options; })
    {
        QSqlQuery(database.db)
            .exec(QStringLiteral("create table Params (nr INTEGER, Dens INTEGER, Pos INTEGER)"));
        // Counts each time the control reports invalid input, so a test can check that a bad curve
        // was refused.
        control.invalid = [this] { ++invalidShown; };
    }
    QTabWidget *pages() { return screen.PageControl; }
    // Finds the page by its tab title; a title that is not found counts as hidden.
    bool pageShown(const QString &title)
    {
        for (int i = 0; i < pages()->count(); ++i)
            if (pages()->tabText(i) == title)
                return pages()->isTabVisible(i);
        return false;
    }

    QTemporaryDir folder;
    FileRegistryStore store;
    MemoryDatabase database;
    IdleTimer sendTimer;
    IdleTimer retryTimer;
    SerialPressOutput serial;
    OneUnitJob job;
    SystemWallClock clock;
    PressControl control;
    ControlScreenOptions options;
    TFrmControl screen;
    int invalidShown = 0;
};

TEST_F(ControlScreen, DensitiesOnlyShowsOnlyTheInterfacePage)
{
    struct Case {
        bool densitiesOnly;
        std::array<bool, 3> quantities;
        std::array<bool, 5> shown; // Monitor, Anilox, Cylinder, Viscosity, Interface
    };
    // With densitiesOnly, only Interface shows; otherwise Monitor and Interface always show, and
    // Anilox, Cylinder and Viscosity each follow their quantity flag, in that order.
    for (const Case c : { Case { true, { true, true, true }, { false, false, false, false, true } },
             Case { false, { true, false, true }, { true, true, false, true, true } },
             Case { false, { false, false, false }, { true, false, false, false, true } } }) {
        options.densitiesOnly = c.densitiesOnly;
        options.quantityControl = c.quantities;
        screen.open();
        EXPECT_EQ(screen.windowTitle(), QStringLiteral("Tintor - Control"));
        int i = 0;
        for (const char *title : { "Monitor", "Anilox", "Cylinder", "Viscosity", "Interface" })
            EXPECT_EQ(pageShown(QLatin1String(title)), c.shown[size_t(i++)]) << title << c.densitiesOnly;
        // The screen opens on Interface when it shows densities only, and on Monitor otherwise.
        EXPECT_EQ(pages()->currentWidget()->objectName(),
            c.densitiesOnly ? QStringLiteral("tsInterface") : QStringLiteral("tsMonitor"));
        screen.close();
    }
}

TEST_F(ControlScreen, ReportedValuesAndTheSendListAreShown)
{
    options.densitiesOnly = false;
    screen.open();
    control.ReportPressValue(1, 1, 120, 2);
    control.ReportPressValue(1, 1, 126, 2);
    // The grid shows the latest value of 126 and, next to it, 6, which equals 126 minus the
    // earlier 120.
    EXPECT_EQ(screen.sgControl->item(1, 2)->text(), QStringLiteral("126"));
    EXPECT_EQ(screen.sgControl->item(1, 3)->text(), QStringLiteral("6"));
    EXPECT_EQ(screen.sgControl->horizontalHeaderItem(7)->text(), QStringLiteral("Anilox Right"));
    // A line appended to the serial output appears in the send memo as it is.
    serial.appendPressLine(" 1 1  1 1.00    0                1        0");
    EXPECT_EQ(screen.memoSend->toPlainText(), QStringLiteral(" 1 1  1 1.00    0                1        0"));
}

TEST_F(ControlScreen, CurveEditingKeepsTheStoredCurveUntilItsCellsAreWhole)
{
    options.densitiesOnly = false;
    options.quantityControl = { true, true, true };
    screen.open();
    QTableWidget *grid = screen.curveGrids[0];
    // The stored curve starts as a single row holding 1 and 0.
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("1"));
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("0"));
    // Minus cannot remove the only row.
    screen.minusButtons[0]->click();
    EXPECT_EQ(grid->rowCount(), 1) << "the only row stays";
    grid->setCurrentCell(0, 1);
    // Plus adds row 2 with its number already filled in.
    screen.plusButtons[0]->click();
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(1, 0)->text(), QStringLiteral("2"));
    grid->item(1, 1)->setText(QStringLiteral("10"));
    screen.okButtons[0]->click(); // "Pos." of row 2 is empty
    // The save is refused: the empty cell turns red, the filled one stays white, and Params stays
    // empty.
    EXPECT_EQ(invalidShown, 1);
    EXPECT_EQ(grid->item(1, 2)->background().color(), QColor(Qt::red));
    EXPECT_EQ(grid->item(1, 1)->background().color(), QColor(Qt::white));
    QSqlQuery count(database.db);
    count.exec(QStringLiteral("select count(*) from Params"));
    count.next();
    EXPECT_EQ(count.value(0).toInt(), 0);
    grid->item(1, 2)->setText(QStringLiteral("4"));
    // With every cell filled, the save stores both rows under nr 1, and series 1 of the control
    // becomes the points (0, 0) and (10, 4).
    screen.okButtons[0]->click();
    count.exec(QStringLiteral("select count(*) from Params where nr=1"));
    count.next();
    EXPECT_EQ(count.value(0).toInt(), 2);
    EXPECT_EQ(control.curves().series(1), (QList<CurvePoint> { { 0, 0 }, { 10, 4 } }));
}

TEST_F(ControlScreen, TheColourGroupsTickTogether)
{
    options.densitiesOnly = false;
    options.quantityControl = { true, true, true };
    screen.open();
    // Box i of a group is its i-th QCheckBox child, counted from 1.
    auto box = [&](int group, int i) {
        return screen.colourGroups[size_t(group)]->findChildren<QCheckBox *>().at(i - 1);
    };
    // Ticking box 8 in any group ticks it in all three, and unticking clears it in all three.
    for (int from = 0; from < 3; ++from) {
        box(from, 8)->click();
        for (int group = 0; group < 3; ++group)
            EXPECT_TRUE(box(group, 8)->isChecked()) << from << '>' << group;
        box(from, 8)->click();
        for (int group = 0; group < 3; ++group)
            EXPECT_FALSE(box(group, 8)->isChecked()) << from << '>' << group;
    }
}

TEST_F(ControlScreen, EveryControlHasAnAccessibleName)
{
    // Qt's own parts (the grids' corner buttons) have no object name.
    for (QWidget *w : screen.findChildren<QWidget *>()) {
        if (w->objectName().isEmpty())
            continue;
        // Only buttons, grids, plain text edits and tab widgets are checked.
        if (!qobject_cast<QAbstractButton *>(w) && !qobject_cast<QTableWidget *>(w)
            && !qobject_cast<QPlainTextEdit *>(w) && !qobject_cast<QTabWidget *>(w))
            continue;
        // A button's visible text counts as its name, unless that text is just +.
        const bool named = !w->accessibleName().isEmpty()
            || (qobject_cast<QAbstractButton *>(w) && !static_cast<QAbstractButton *>(w)->text().isEmpty()
                && static_cast<QAbstractButton *>(w)->text() != QStringLiteral("+"));
        EXPECT_TRUE(named) << w->metaObject()->className() << " " << w->objectName().toStdString() << " in "
                           << (w->parentWidget() ? w->parentWidget()->metaObject()->className() : "");
    }
}

} // namespace
