// The console screen on its logic: controls, captions in every language, accessible names.
#include "AlarmListModel.h"
#include "ColourPanelButton.h"
#include "ConsoleCycle.h"
#include "ConsoleTestSupport.h"
#include "FrameDialogs.h"
#include "FrameProcessor.h"
#include "HeadLink.h"
#include "HeadPortApi.h"
#include "HeadProtocol.h"
#include "LanguageLoader.h"
#include "LanguageSource.h"
#include "MeasurementModel.h"
#include "ServiceStatusBar.h"
#include "ShutdownSequence.h"
#include "TFrmMain.h"
#include "Tag.h"
#include "tests/common/TestContext.h"
#include "tests/frame/FrameTestSupport.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tintor;

namespace
{

// Each ManualTimer below is a member, so it is destroyed, and removes itself from the clock's
// list, before the SchedulingClock base it registered with.
struct ScreenFixture : ::testing::Test, test::ProtocolStackOn<test::SchedulingClock> {
    ScreenFixture()
    {
        // Field 1 sits in panel slot 0 of head 1 with colour 0x0000FF, which
        // ReadyStateShowsRunAndTheAssignedPanel expects to be drawn as QColor(255, 0, 0) on
        // colourButton[0][0].
        job.head(1).strip = 0;
        job.head(1).panelSlots[0] = 1;
        job.field(1, 1).colour = 0x0000FF;
        // The body runs after every member is built, so the timers, settings and context.texts
        // handed to the cycle already exist.
        cycle = std::make_unique<ConsoleCycle>(job, model, link, protocol, clock, settings, context.texts,
            upd, start, multi, ConsoleCycle::Outputs {});
        cycle->create(0, false, 2, 3);
        screen.attachConsole(cycle.get());
        // Routing auto-repeat through repeatTimer lets the hold tests step on the test clock
        // instead of wall time.
        screen.autoRepeat().setTimer(&repeatTimer);
    }

    // Presses the button, keeps it down for `ms` on the clock of the test and lets it go.
    void hold(QToolButton *button, uint32_t ms)
    {
        // Between press and release, clock.advance fires each due timer in time order, so the
        // number of repeat steps depends only on `ms`.
        QTest::mousePress(button, Qt::LeftButton);
        clock.advance(ms);
        QTest::mouseRelease(button, Qt::LeftButton);
    }

    JobRecipe job;
    FixedConsoleSettings settings;
    // These intervals are in milliseconds on the SchedulingClock; they fire only when
    // clock.advance or clock.wait passes their due tick.
    test::ManualTimer upd { clock, 150 };
    test::ManualTimer start { clock, 400 };
    test::ManualTimer multi { clock, 250 };
    test::ManualTimer repeatTimer { clock };
    std::unique_ptr<ConsoleCycle> cycle;
    test::TestContext context;
    FrameDialogs frameDialogs;
    test::NoSystemCommands commands;
    SingleInstance instance { test::uniqueInstanceName(), nullptr, home.path() };
    ShutdownSequence shutdown { context, commands, instance };
    TFrmMain screen { context, frameDialogs, shutdown, commands };
};

// Parses the built-in control texts on every call and keeps only the rows for `code`; an unknown
// code gives an empty list.
QList<ControlTextRow> rowsOf(int code)
{
    QList<ControlTextRow> rows;
    for (const ControlTextRow &row : LanguageSource::parseControlTexts(LanguageSource::builtInControlTexts()))
        if (row.lang == code)
            rows.append(row);
    return rows;
}

} // namespace

TEST_F(ScreenFixture, TheWindowAndItsPanels)
{
    EXPECT_EQ(screen.size(), QSize(1024, 768));
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("Nexoscan"));
    EXPECT_TRUE(screen.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(screen.PanelStatus->geometry().top(), 0);
    EXPECT_EQ(screen.PanelBottom->geometry().bottom(), 767);
    const std::pair<QWidget *, int> tags[] = { { screen.btnStart, 1007 }, { screen.btnReset, 1008 },
        { screen.btnPos, 1009 }, { screen.btnOK, 1011 }, { screen.btnBack, 1010 }, { screen.btnCont, 1012 },
        { screen.btnStop, TFrmMain::StopTag }, { screen.btnClose, 1002 }, { screen.btnColorSetup, 1001 },
        { screen.btnStripe, 1003 }, { screen.lCont, 1020 }, { screen.lSetupColor, 1020 },
        { screen.lConStat, 1030 }, { screen.lPrintSys, 1031 }, { screen.lMeasurment, 1032 } };
    // The object name is streamed with each failure, so a wrong tag names its widget.
    for (const auto &[widget, tag] : tags)
        EXPECT_EQ(TagOf(widget), tag) << widget->objectName().toStdString();
    EXPECT_EQ(TagOf(screen.colourButton[1][4]), 205);
    // Idle: Start, Reset, Position and Exit.
    for (QWidget *w :
        std::initializer_list<QWidget *> { screen.btnStart, screen.btnReset, screen.btnPos, screen.btnClose })
        EXPECT_TRUE(w->isVisibleTo(&screen)) << w->objectName().toStdString();
    for (QWidget *w :
        std::initializer_list<QWidget *> { screen.btnOK, screen.btnStop, screen.btnCont, screen.lCont })
        EXPECT_FALSE(w->isVisibleTo(&screen)) << w->objectName().toStdString();
}

TEST_F(ScreenFixture, ReadyStateShowsRunAndTheAssignedPanel)
{
    // Accepting a job switches the screen from idle to ready: OK and Back show, Start hides, and
    // the recipe name reaches lRecipe.
    cycle->acceptJob(QStringLiteral("Demo_1"), QStringLiteral("1"));
    EXPECT_TRUE(screen.btnOK->isVisibleTo(&screen));
    EXPECT_TRUE(screen.btnBack->isVisibleTo(&screen));
    EXPECT_FALSE(screen.btnStart->isVisibleTo(&screen));
    EXPECT_EQ(screen.lRecipe->text(), QStringLiteral("Demo_1"));
    EXPECT_EQ(screen.colourButton[0][0]->fillColour(), QColor(255, 0, 0));
}

TEST_F(ScreenFixture, EighteenColourUnitsShowSixteenPanelsSpacedForEighteen)
{
    // ASSERT rather than EXPECT, because the layout checks below mean nothing unless this setup
    // yields 18 colour units.
    cycle->create(0, false, 2, 8);
    ASSERT_EQ(cycle->state().colourUnits, 18);
    EXPECT_EQ(cycle->panels().units(), 16);
    context.settings().setPresstype(1); // linear
    screen.LayoutPanels();
    for (int h = 0; h < 2; ++h)
        for (int u = 0; u < TFrmMain::Units; ++u) {
            EXPECT_TRUE(screen.colourButton[h][u]->isVisibleTo(&screen)) << h << " " << u;
            // Buttons are 47 pixels apart from x = 11, so unit 15 sits at 11 + 47 * 15 = 716.
            EXPECT_EQ(screen.colourButton[h][u]->x(), 11 + 47 * u);
        }
    EXPECT_TRUE(screen.columnNumber[15]->isVisibleTo(&screen));
    // A field on unit 16 has a panel and a slot; nothing reaches past it.
    job.head(1).panelSlots[15] = 9;
    // The map is rebuilt so the new slot is seen; without it fieldUnit and used still reflect the
    // fixture's single field.
    cycle->panels().BuildFieldColourMap();
    EXPECT_EQ(cycle->panels().fieldUnit(9, 1), 16);
    EXPECT_TRUE(cycle->panels().used(16, 1));
    EXPECT_FALSE(cycle->panels().used(17, 1));
    EXPECT_FALSE(cycle->panels().used(18, 1));
}

TEST_F(ScreenFixture, StopHasItsOwnCaptionInEveryLanguage)
{
    const QStringList stops { "Stop", "Stopp", "Arrêt", "Stop", "Parar" };
    // stops[i] must line up with languageCodes[i]; two languages share the caption "Stop", so the
    // check against btnCont is what shows Stop keeps a caption of its own.
    for (size_t i = 0; i < languageCodes.size(); ++i) {
        const QList<ControlTextRow> rows = rowsOf(languageCodes[i]);
        LanguageLoader::applyControlTexts(rows, { &screen });
        EXPECT_EQ(screen.btnStop->text(), stops[int(i)]) << languageCodes[i];
        EXPECT_NE(screen.btnStop->text(), screen.btnCont->text()) << languageCodes[i];
        // refresh runs before the accessible name is read, and the test expects that name to equal
        // the newly applied caption.
        screen.refresh();
        EXPECT_EQ(screen.btnStop->accessibleName(), stops[int(i)]);
    }
}

TEST_F(ScreenFixture, EveryControlHasAnAccessibleName)
{
    cycle->acceptJob(QStringLiteral("Demo_1"), QStringLiteral("1"));
    for (QWidget *w : screen.findChildren<QWidget *>()) {
        if (screen.sgAlarm->isAncestorOf(w))
            continue; // the list's own parts; the list itself is named
        // Buttons and line edits always count; a label counts only if it has a parent and an
        // object name and is not DummyL.
        const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w)
            || (qobject_cast<QLabel *>(w) && w != screen.DummyL && w->parentWidget() != nullptr
                && !w->objectName().isEmpty());
        if (control) {
            EXPECT_FALSE(w->accessibleName().isEmpty())
                << w->objectName().toStdString() << " " << w->metaObject()->className();
        }
    }
    // TinCErr is indexed from 0, so index 1 carries the name for head 2.
    EXPECT_EQ(screen.TinCErr[1]->accessibleName(), QStringLiteral("Head 2 lost"));
}

TEST(ConsoleScreen, HatchBitmap)
{
    const QImage hatch = TFrmMain::CreateHatch();
    EXPECT_EQ(hatch.size(), QSize(1024, 480));
    EXPECT_EQ(hatch.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(hatch.pixelColor(1, 0), QColor(Qt::black));
    // Each row is built of black pairs: in row 0 x = 0 and 1 are black and x = 2 is white; row 2
    // is white at x = 0 and row 3 black at x = 2.
    EXPECT_EQ(hatch.pixelColor(2, 0), QColor(Qt::white));
    EXPECT_EQ(hatch.pixelColor(4, 1), QColor(Qt::black));
    EXPECT_EQ(hatch.pixelColor(0, 2), QColor(Qt::white));
    EXPECT_EQ(hatch.pixelColor(2, 3), QColor(Qt::black));
    // Row 0 has 1024 / 4 - 3 pairs, rows 2 and 3 one pair less.
    EXPECT_EQ(hatch.pixelColor(4 * 252, 0), QColor(Qt::black));
    // The last black pair of row 0 starts at x = 1008, so x = 1012 onward stays white.
    EXPECT_EQ(hatch.pixelColor(4 * 253, 0), QColor(Qt::white));
    EXPECT_EQ(hatch.pixelColor(2 + 4 * 251, 2), QColor(Qt::black));
    EXPECT_EQ(hatch.pixelColor(2 + 4 * 252, 2), QColor(Qt::white));
}

TEST_F(ScreenFixture, FitCaptionSizeShrinksLongCaptions)
{
    // 18 is the size a short caption keeps; the long caption at the same width must shrink but not
    // below 8, and a 10-pixel width gives the floor of 8.
    EXPECT_EQ(screen.FitCaptionSize(144, QStringLiteral("Run")), 18);
    const int size = screen.FitCaptionSize(144, QStringLiteral("A very long caption indeed"));
    EXPECT_LT(size, 18);
    EXPECT_GE(size, 8);
    EXPECT_EQ(screen.FitCaptionSize(10, QStringLiteral("Anything")), 8);
}

TEST_F(ScreenFixture, ColourUpAndDownHeldForASecondStepEightTimes)
{
    cycle->acceptJob(QStringLiteral("Demo_1"), QStringLiteral("1"));
    cycle->panels().eColorClick(101);
    // The change is announced so the screen picks up the panel selected by eColorClick before the
    // arrows are pressed.
    cycle->notifyChanged();
    PanelSlot &slot = cycle->panels().slot(1, 1);
    slot.editText = QStringLiteral("1.00");
    hold(screen.btnColorUp, 1000);
    // Holding for 1000 ms moves the text by eight steps of 0.01; the next hold of the same length
    // on Down brings it back to 1.00.
    EXPECT_EQ(slot.editText, QStringLiteral("1.08"));
    hold(screen.btnColorDown, 1000);
    EXPECT_EQ(slot.editText, QStringLiteral("1.00"));
    hold(screen.btnColorUp, 100); // a short press is one step
    EXPECT_EQ(slot.editText, QStringLiteral("1.01"));
}

TEST_F(ScreenFixture, AlarmListDownHeldForASecondScrollsEightRows)
{
    AlarmListModel list;
    for (int k = 1; k <= 30; ++k) {
        list.setRow(list.lastRow(),
            { QString::number(k), QStringLiteral("12:00:00"), QStringLiteral("4"), QStringLiteral("Alarm") });
        list.addRow();
    }
    // With 30 rows, top row 1 leaves room for an eight-row scroll to 9 and back without reaching
    // either end of the list.
    list.setTopRow(1);
    screen.attachAlarmList(list);
    hold(screen.btnDown, 1000);
    EXPECT_EQ(list.topRow(), 9);
    hold(screen.btnUp, 1000);
    EXPECT_EQ(list.topRow(), 1);
}
