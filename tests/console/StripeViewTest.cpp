// The stripe view's rules without a screen: widths and scrolling, the packed compact display, the
// run display's cells, marks and texts, picking fields for the colour panels, the mode buttons and
// the alarm state of the strip button.
#include "StripeView.h"

#include "ColourPanels.h"
#include "RecipeOpeners.h"
#include "tests/evaluation/EvaluationFixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tintor;
using namespace tintor::test;
using C = ConsoleControl;

namespace
{

struct StripeRig {
    explicit StripeRig(int minLength = 20, int heads = 2)
        : panels(rig.job, state, display, rig.texts)
        , view(StripePeers { rig.job, panels, state, display, rig.evaluation, rig.texts }, minLength)
    {
        state.headCount = heads;
        state.jobName = QStringLiteral("Job");
        display.show(C::btnOK);
        rig.texts.setMessage(92, QStringLiteral("Stripe"));
        rig.texts.setMessage(96, QStringLiteral("Panels"));
        rig.texts.setMessage(171, QStringLiteral("Density"));
        view.SetStripeDisplay(false);
    }
    // Head h gets a strip of n fields, each with a colour.
    void strip(int head, int fields)
    {
        rig.job.head(head).strip = 1;
        rig.job.head(head).fieldCount = static_cast<uint8_t>(fields);
        for (int f = 1; f <= fields; ++f) {
            rig.job.field(head, f).colour = 0x102030 + f;
            rig.job.field(head, f).solidField = f;
        }
    }
    // The running console: Run prepared the view.
    void run()
    {
        display.hide(C::btnOK);
        state.recording = true;
        view.prepareRun();
    }

    EvaluationRig rig;
    ConsoleRunState state;
    ConsoleDisplay display;
    ColourPanels panels;
    StripeView view;
};

TEST(StripeViewTest, FieldWidthsUsedWidthAndScrollArrows)
{
    const struct {
        int minLength, fields;
        double width;
        int used;
        bool leftArrow, selectOffered;
    } cases[] = {
        { 20, 12, 800.0 / 12, 800, false, false },
        { 20, 50, 20, 1000, true, true },
        { 20, 64, 20, 1280, true, true },
        { 10, 64, 12.5, 800, false, false },
        { 30, 8, 100, 800, false, false },
    };
    for (const auto &c : cases) {
        StripeRig s(c.minLength, 1);
        s.strip(1, c.fields);
        s.view.ShowStripeHeads();
        const StripeView::Row &row = s.view.row(1);
        EXPECT_DOUBLE_EQ(row.fieldWidth, c.width) << c.fields;
        EXPECT_EQ(row.usedWidth, c.used) << c.fields;
        EXPECT_EQ(row.leftArrow, c.leftArrow) << c.fields;
        EXPECT_FALSE(row.rightArrow) << c.fields;
        EXPECT_EQ(s.view.selectOffered(), c.selectOffered) << c.fields;
        EXPECT_EQ(s.view.mode(), c.selectOffered ? StripeView::Mode::Scroll : StripeView::Mode::Select);
        EXPECT_GE(s.view.imageWidth(), StripeView::PanelWidth);
        // Field 1 is the rightmost cell, ending at the image's right edge.
        EXPECT_EQ(row.cells.front().right, s.view.imageWidth());
        EXPECT_EQ(row.cells.size(), static_cast<size_t>(c.fields));
    }
}

TEST(StripeViewTest, FieldsWithoutColourArePackedInTheCompactDisplayOnly)
{
    StripeRig s;
    s.strip(1, 8);
    s.rig.job.field(1, 3).colour = -1;
    s.rig.job.field(1, 4).colour = -1;
    s.view.ShowStripeHeads();
    const StripeView::Row &row = s.view.row(1);
    ASSERT_EQ(row.cells.size(), 6u);
    EXPECT_EQ(row.cells[2].field, 5); // field 5 in the third cell
    const int third = (row.cells[2].left + row.cells[2].right) / 2;
    EXPECT_EQ(s.view.FieldAtX(1, third), 5);
    EXPECT_EQ(s.view.cellRect(1, 5), QRect(row.cells[2].left, 0, row.cells[2].right - row.cells[2].left, 47));
    EXPECT_TRUE(s.view.cellRect(1, 3).isEmpty());
    // Left of the packed cells lies no field.
    EXPECT_EQ(s.view.FieldAtX(1, row.cells.back().left - 5), 0);

    // In the run display field 5's readings go to the fifth cell.
    s.run();
    const QRect fifth = s.view.cellRect(1, 5);
    EXPECT_EQ(fifth.left(), s.view.imageWidth() - 500);
    EXPECT_EQ(fifth.width(), 100);
    EXPECT_EQ(s.view.FieldAtX(1, fifth.center().x()), 5);
    s.view.DrawStripeField(1, 5, 0, 100, 0, 0x0000FF, 0x0000FF);
    EXPECT_TRUE(s.view.row(1).run[4].drawn);
    EXPECT_FALSE(s.view.row(1).run[2].drawn);
}

TEST(StripeViewTest, MarksOnTheBandLimitsAndDeviationUnits)
{
    // Reference 100, pre-alarm 5, alarm 10: a density on a band limit counts as outside.
    const struct {
        int density;
        PanelMark mark;
        int cls;
        QColor box;
    } cases[] = {
        { 105, PanelMark::PrealarmRising, 3, ConsoleColours::Amber },
        { 110, PanelMark::AlarmRising, 4, ConsoleColours::Red },
        { 90, PanelMark::AlarmFalling, 4, ConsoleColours::Red },
        { 96, PanelMark::Ok, 0, ConsoleColours::Silver },
        { 95, PanelMark::PrealarmFalling, 3, ConsoleColours::Amber },
    };
    StripeRig s;
    s.strip(1, 8);
    s.rig.job.field(1, 2).reference = 100;
    s.rig.job.field(1, 2).prealarm = 5;
    s.rig.job.field(1, 2).alarm = 10;
    s.view.ShowStripeHeads();
    s.run();
    for (const auto &c : cases) {
        s.view.DrawStripeField(1, 2, c.cls, c.density, c.density - 100, 0x000000, 0xFFFFFF);
        const StripeView::RunCell &cell = s.view.row(1).run[1];
        EXPECT_EQ(cell.mark, c.mark) << c.density;
        EXPECT_EQ(cell.deviationColour, c.box) << c.density;
        EXPECT_EQ(cell.density, QLocale().toString(c.density / 100.0, 'f', 2)) << c.density;
        // Text on a dark reference colour is white.
        EXPECT_EQ(cell.markColour, QColor(Qt::white));
    }

    const struct {
        bool density;
        QString text;
    } units[] = { { true, QLocale().toString(-0.07, 'f', 2) }, { false, QStringLiteral("-7") } };
    for (const auto &u : units) {
        s.view.setDeviationInDensity(u.density);
        s.view.DrawStripeField(1, 2, 3, 93, -7, 0xFFFFFF, 0xFFFFFF);
        EXPECT_EQ(s.view.row(1).run[1].deviation, u.text);
        EXPECT_EQ(s.view.row(1).run[1].markColour, QColor(Qt::black));
    }
}

TEST(StripeViewTest, APickedSolidFieldWaitsForAPanelAHalftoneFieldDoesNot)
{
    StripeRig s;
    s.strip(1, 8);
    s.rig.job.field(1, 4).solidField = 2; // field 4 is a halftone of field 2
    s.view.ShowStripeHeads();
    s.view.pickField(1, 4);
    EXPECT_FALSE(s.panels.hasPendingAssignment());
    EXPECT_EQ(s.view.cursor(), StripeView::Cursor::Normal);
    s.view.pickField(1, 6);
    ASSERT_TRUE(s.panels.hasPendingAssignment());
    EXPECT_EQ(s.panels.pendingAssignment().field, 6);
    EXPECT_EQ(s.view.cursor(), StripeView::Cursor::Drag);
    EXPECT_EQ(s.panels.SelectPanel(3, 1), ColourPanels::SelectOutcome::Assigned);
    EXPECT_EQ(s.panels.Sysfield(3, 1), 6);

    // A mode button cancels a pick that waits for its panel.
    s.view.pickField(1, 7);
    s.view.SetStripeMode(0);
    EXPECT_FALSE(s.panels.hasPendingAssignment());
}

TEST(StripeViewTest, WhileRunningAPickedFieldOpensItsTrendChart)
{
    StripeRig s;
    s.strip(2, 10);
    s.view.ShowStripeHeads();
    s.run();
    QSignalSpy charts(&s.view, &StripeView::trendChartRequested);
    s.view.pickField(2, 7);
    ASSERT_EQ(charts.count(), 1);
    EXPECT_EQ(charts.at(0).at(0).toInt(), 7);
    EXPECT_EQ(charts.at(0).at(1).toInt(), 2);
    EXPECT_EQ(s.panels.selected().unit, 0);
    EXPECT_EQ(s.panels.selected().field, 7);
    EXPECT_FALSE(s.panels.hasPendingAssignment());
}

TEST(StripeViewTest, SelectPressedAgainScrollsOnlyWhenARowCanScroll)
{
    using M = StripeView::Mode;
    const struct {
        int fields;
        M shown; // showing the view acts as a press of "Select"
        M pressed; // then "Select" pressed
        bool selectOn;
        M again; // and pressed once more
    } cases[] = {
        { 12, M::Select, M::Select, false, M::Select },
        { 64, M::Scroll, M::Select, true, M::Scroll },
    };
    for (const auto &c : cases) {
        StripeRig s(20, 1);
        s.strip(1, c.fields);
        s.view.ShowStripeHeads();
        EXPECT_EQ(s.view.mode(), c.shown) << c.fields;
        s.view.SetStripeMode(0);
        EXPECT_EQ(s.view.mode(), c.pressed) << c.fields;
        EXPECT_EQ(s.view.selectOn(), c.selectOn) << c.fields;
        s.view.SetStripeMode(0);
        EXPECT_EQ(s.view.mode(), c.again) << c.fields;
        EXPECT_FALSE(s.view.selectOn()) << c.fields;
        EXPECT_FALSE(s.view.editOn()) << c.fields;
        // Without the colour settings the edit mode is not offered.
        s.view.SetStripeMode(1);
        EXPECT_NE(s.view.mode(), M::Edit) << c.fields;
    }
}

// The colour settings as the stripe view's edit mode opens them.
class FieldEditorCalls final : public FieldEditorOpener
{
public:
    std::vector<std::pair<int, int>> opened;
    void openFieldEditor(int head, int field) override { opened.emplace_back(head, field); }
    bool fieldEditorShown() const override { return !opened.empty(); }
    bool waitingForSolidField() const override { return false; }
};

TEST(StripeViewTest, EditModeOpensTheColourSettingsOfTheFieldClicked)
{
    StripeRig s;
    s.strip(1, 8);
    s.rig.job.field(1, 4).solidField = 2;
    FieldEditorCalls editor;
    s.view.setFieldSettings(&editor);
    s.view.ShowStripeHeads();
    s.view.SetStripeMode(1);
    ASSERT_EQ(s.view.mode(), StripeView::Mode::Edit);
    EXPECT_TRUE(s.view.editOn());
    s.view.pickField(1, 4); // halftone fields too
    s.view.pickField(1, 6);
    EXPECT_EQ(editor.opened, (std::vector<std::pair<int, int>> { { 1, 4 }, { 1, 6 } }));
    EXPECT_FALSE(s.panels.hasPendingAssignment());
    // The colour settings leave the program: edit mode ends with them.
    s.view.setFieldSettings(nullptr);
    EXPECT_NE(s.view.mode(), StripeView::Mode::Edit);
}

TEST(StripeViewTest, DraggingStaysWithinTheRowsLimits)
{
    StripeRig s(20, 1);
    s.strip(1, 50); // U = 1000 in an image of 1280
    s.view.ShowStripeHeads();
    ASSERT_EQ(s.view.mode(), StripeView::Mode::Scroll);
    const int start = s.view.row(1).imageLeft;
    ASSERT_EQ(start, 800 - 1280);
    const struct {
        int moveBy; // from the previous cursor position
        int imageLeft; // after the move
    } steps[] = {
        { 150, start + 150 }, // the drawn part's left edge comes to -50
        { 60, start + 210 }, // ... to +10: within one minimum field length
        { 20, start + 210 }, // +30 would leave more than 20 pixels free: no move
        { -100, start + 110 }, // back left, from the new anchor
        { -200, start + 110 }, // the right end would come inside the panel: no move
    };
    int cursor = 500;
    s.view.mouseDown(1, 300, cursor);
    for (const auto &step : steps) {
        cursor += step.moveBy;
        s.view.mouseMove(1, cursor, true);
        EXPECT_EQ(s.view.row(1).imageLeft, step.imageLeft) << step.moveBy;
        EXPECT_EQ(s.view.cursor(), StripeView::Cursor::ResizeHorizontal);
    }
    EXPECT_TRUE(s.view.row(1).rightArrow);
    s.view.mouseUp();
    EXPECT_EQ(s.view.cursor(), StripeView::Cursor::Normal);
    // Drawing again puts every row back to its right end.
    s.view.DrawStripeHead(1);
    EXPECT_EQ(s.view.row(1).imageLeft, start);
}

TEST(StripeViewTest, StripButtonStaysRedUntilEveryFieldInAlarmHadAnotherClass)
{
    StripeRig s;
    s.strip(1, 8);
    s.strip(2, 8);
    s.view.ShowStripeHeads();
    s.run();
    s.view.DrawStripeField(1, 3, 4, 150, 50, 0, 0);
    s.view.DrawStripeField(2, 5, 4, 150, 50, 0, 0);
    EXPECT_TRUE(s.view.alarm());
    s.view.DrawStripeField(1, 3, 0, 100, 0, 0, 0);
    EXPECT_TRUE(s.view.alarm());
    s.view.DrawStripeField(2, 5, 3, 106, 6, 0, 0);
    EXPECT_FALSE(s.view.alarm());
    // A new run starts without alarms.
    s.view.DrawStripeField(2, 5, 4, 150, 50, 0, 0);
    s.view.prepareRun();
    EXPECT_FALSE(s.view.alarm());
}

TEST(StripeViewTest, DisplaysPlaceTheirRowsAndRunStartsInDensityDisplay)
{
    const struct {
        int heads;
        std::vector<int> compactTops;
        std::vector<int> runTops;
    } cases[] = {
        { 1, { 73 }, { 225 } },
        { 2, { 33, 114 }, { 121, 329 } },
        { 3, { 13, 73, 133 }, { 69, 225, 381 } },
        { 4, { 12, 71, 130, 189 }, { 38, 163, 287, 412 } },
    };
    for (const auto &c : cases) {
        StripeRig s(20, c.heads);
        for (int h = 1; h <= c.heads; ++h)
            EXPECT_EQ(s.view.row(h).panelTop, c.compactTops[size_t(h - 1)]) << c.heads << "/" << h;
        EXPECT_EQ(s.view.viewRect().bottom(), 767);
        s.run();
        for (int h = 1; h <= c.heads; ++h)
            EXPECT_EQ(s.view.row(h).panelTop, c.runTops[size_t(h - 1)]) << c.heads << "/" << h;
        EXPECT_EQ(s.view.viewRect(), QRect(2, 82, 1020, 537));
    }
    StripeRig s;
    s.run();
    EXPECT_TRUE(s.view.densityDisplay());
    EXPECT_EQ(s.view.densityCaption(), QStringLiteral("%"));
    s.view.btnDensityClick();
    EXPECT_FALSE(s.view.densityDisplay());
    EXPECT_EQ(s.view.densityCaption(), QStringLiteral("Density"));
    EXPECT_EQ(s.view.stripeCaption(), QStringLiteral("Stripe"));
    s.view.btnStripeClick();
    EXPECT_TRUE(s.view.visible());
    EXPECT_EQ(s.view.stripeCaption(), QStringLiteral("Panels"));
}

} // namespace
