// The stripe view in the program as it is composed for the operator, against the head emulator with
// the demo strips: a job learned from nothing by the scan gets its colour panels in the compact
// stripe view (a field picked, then a panel clicked), "Run" records both heads, the run display
// draws every reading, and a cell or a panel clicked opens the field's trend chart, which the next
// readings reach, with its history window. The scan's time-outs run on an injected head clock;
// only the emulator's frames and the editor's short timers take real time.
#include "ConsoleAssembly.h"
#include "ConsoleTestParts.h"
#include "ProgramServices.h"
#include "RecipeDialogs.h"
#include "RecipeEditorAssembly.h"
#include "Settings.h"
#include "TFrmChart.h"
#include "TFrmColorSettings.h"
#include "TFrmMain.h"
#include "TFrmRecipe.h"
#include "TFrmSpecChart.h"
#include "TFrmStripe.h"
#include "TFrmTime.h"
#include "TestSupport.h"
#include "TintorProgram.h"
#include "tests/common/GoodDisplay.h"
#include "tests/common/HeadEmulatorProcess.h"
#include "tests/common/Screenshot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLineSeries>
#include <QLocale>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tintor;
using namespace tintor::test;
using C = ConsoleControl;

namespace
{

// The control of the window that assistive technology knows by this name.
QAbstractButton *named(QWidget *window, const QString &name)
{
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
        if (b->accessibleName() == name)
            return b;
    return nullptr;
}

TEST(StripeViewProgramTest, ScannedJobGetsItsPanelsInTheStripeViewAndRuns)
{
    TempHome home;
    ASSERT_EQ(QProcess::execute(binFile(QStringLiteral("tintor-tool")), { QStringLiteral("demo-data") }), 0);
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("heads"));
    // Head 1 sees the demo's one-trigger strip (8 patches), head 2 its three-trigger strip
    // (8 + 6 + 4 patches).
    HeadEmulatorProcess emulator;
    emulator.options = { "--speed", "50", "--repeat-length", "1000", "--standstill-interval", "50" };
    ASSERT_TRUE(emulator.start(link, { "--heads", "2", "--sees", "1:8", "--sees", "2:8+6+4" }, 30000));
    ScopedEnvironmentVariable device("TINTOR_HEAD_DEVICE", link.toLocal8Bit());
    ScopedEnvironmentVariable pipe("TINTOR_OPC_PIPE",
        QStringLiteral("tintor-no-pipe-%1").arg(QCoreApplication::applicationPid()).toLocal8Bit());

    ProgramServices services;
    GoodDisplay display;
    StepHeadClock clock;
    TintorProgram program(services, QString(), { .display = &display, .headClock = &clock });
    ASSERT_EQ(program.start(), StartupSequence::Outcome::RunLoop);
    ConsoleAssembly *console = program.console();
    ASSERT_NE(console, nullptr);
    TFrmMain &screen = *program.mainScreen();
    ASSERT_TRUE(runUntil(clock, [&] { return program.headService()->link().connected(); }));

    // "Start", a name and a length, "Scan", "New".
    ReferenceScan &scan = console->recipeLink().recipeEditor().scan();
    bool editorSeen = false, scanEnded = false;
    QTimer::singleShot(0, [&] {
        auto *editor = qobject_cast<TFrmRecipe *>(QApplication::activeModalWidget());
        editorSeen = editor != nullptr;
        if (!editor)
            return;
        type(editor->findChild<QLineEdit *>(QStringLiteral("eJob")), QStringLiteral("Stripes1"));
        type(editor->findChild<QLineEdit *>(QStringLiteral("eLength")), QStringLiteral("100"));
        editor->findChild<QPushButton *>(QStringLiteral("btnScan"))->click();
        scanEnded = runUntil(clock, [&] { return !scan.scanning(); });
        editor->findChild<QPushButton *>(QStringLiteral("btnNew"))->click();
    });
    screen.btnStart->click();
    ASSERT_TRUE(editorSeen);
    ASSERT_TRUE(scanEnded);
    JobRecipe &job = console->job();
    ASSERT_EQ(job.head(1).fieldCount, 8);
    ASSERT_EQ(job.head(2).fieldCount, 18);

    // The ready console shows the compact stripe view with every learned field.
    ConsoleCycle &cycle = console->cycle();
    ASSERT_TRUE(cycle.display().isVisible(C::btnOK));
    TFrmStripe &stripes = console->stripeScreen();
    EXPECT_TRUE(stripes.isVisible());
    EXPECT_FALSE(stripes.view().runDisplay());
    EXPECT_EQ(stripes.view().row(1).cells.size(), 8u);
    EXPECT_EQ(stripes.view().row(2).cells.size(), 18u);
    EXPECT_EQ(stripes.geometry(), QRect(2, 597, 1020, 171));

    // "Run" before any panel has a field is refused.
    EXPECT_FALSE(cycle.panels().HasAssignedPanels());

    // A field of each head picked by its accessible name, then a colour panel clicked.
    const struct {
        const char *field;
        const char *panel;
        int head, fieldNo, unit;
    } assignments[]
        = { { "Head 1 field 3", "Head 1 unit 1", 1, 3, 1 }, { "Head 2 field 5", "Head 2 unit 2", 2, 5, 2 } };
    for (const auto &a : assignments) {
        QAbstractButton *cell = named(&screen, QString::fromLatin1(a.field));
        ASSERT_NE(cell, nullptr) << a.field;
        EXPECT_TRUE(cell->isVisible()) << a.field;
        cell->click();
        EXPECT_TRUE(cycle.panels().hasPendingAssignment()) << a.field;
        QAbstractButton *panel = named(&screen, QString::fromLatin1(a.panel));
        ASSERT_NE(panel, nullptr) << a.panel;
        panel->click();
        EXPECT_FALSE(cycle.panels().hasPendingAssignment());
        EXPECT_EQ(cycle.panels().Sysfield(a.unit, a.head), a.fieldNo) << a.panel;
        EXPECT_EQ(cycle.panels().slot(a.unit, a.head).buttonColour,
            ColourPanels::fromColourValue(job.field(a.head, a.fieldNo).colour));
    }
    screenshot(&screen, QStringLiteral("stripe-compact.png"));

    // "Edit": a field clicked opens its colour settings; pressed again, picking comes back.
    ASSERT_TRUE(stripes.btnEdit->isEnabled());
    stripes.btnEdit->click();
    EXPECT_EQ(stripes.view().mode(), StripeView::Mode::Edit);
    named(&screen, QStringLiteral("Head 1 field 2"))->click();
    EXPECT_TRUE(console->recipeLink().fieldEditorShown());
    EXPECT_FALSE(cycle.panels().hasPendingAssignment());
    // The accepted job keeps its patch types: "Select" of the solid field is locked.
    TFrmColorSettings &colour = console->recipeLink().dialogs().colourSettingsWindow();
    EXPECT_FALSE(colour.findChild<QPushButton *>(QStringLiteral("btnFull"))->isEnabled());
    EXPECT_FALSE(colour.findChild<QWidget *>(QStringLiteral("cbPatchType"))->isEnabled());
    colour.close();
    stripes.btnEdit->click();
    EXPECT_EQ(stripes.view().mode(), StripeView::Mode::Select);

    // "Run" records both heads; the run display draws the readings whether shown or not.
    screen.btnOK->click();
    ASSERT_TRUE(cycle.state().recording);
    EXPECT_FALSE(stripes.isVisible());
    EXPECT_TRUE(stripes.view().runDisplay());
    MeasurementEvaluation &evaluation = console->evaluation();
    ASSERT_TRUE(runUntil(
        clock,
        [&] {
            return evaluation.history(3, 1).size() > 2 && evaluation.history(5, 2).size() > 2
                && stripes.view().row(2).run[17].drawn;
        },
        30000));
    EXPECT_TRUE(stripes.view().row(1).run[2].drawn);
    EXPECT_FALSE(stripes.view().row(1).run[2].density.isEmpty());
    EXPECT_FALSE(cycle.panels().slot(1, 1).deviationText.isEmpty());

    // "Stripe" shows the run display over the panel area, and hides it again.
    ASSERT_TRUE(screen.btnStripe->isVisible());
    screen.btnStripe->click();
    EXPECT_TRUE(stripes.isVisible());
    EXPECT_EQ(stripes.geometry(), QRect(2, 82, 1020, 537));
    EXPECT_EQ(screen.btnStripe->text(), services.context().message(96));
    QAbstractButton *cell = named(&screen, QStringLiteral("Head 2 field 18"));
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->isVisible());
    EXPECT_FALSE(cell->accessibleDescription().trimmed().isEmpty());
    screenshot(&screen, QStringLiteral("stripe-run.png"));

    // A cell of the run display opens its field's trend chart; the next readings reach it.
    TrendCharts &charts = console->charts();
    TFrmChart &chart = console->chartScreen();
    TFrmSpecChart &spectrum = console->spectrumScreen();
    named(&screen, QStringLiteral("Head 2 field 5"))->click();
    ASSERT_TRUE(charts.isOpen());
    EXPECT_TRUE(chart.isVisible());
    EXPECT_TRUE(spectrum.isVisible());
    EXPECT_EQ(charts.shownField(), 5);
    EXPECT_EQ(charts.shownHead(), 2);
    EXPECT_TRUE(chart.btnCancel->isVisible());
    EXPECT_FALSE(screen.btnStop->isVisible());
    EXPECT_FALSE(screen.btnStripe->isVisible());
    const qsizetype readings = evaluation.history(5, 2).size();
    const double newest = charts.xMaximum();
    ASSERT_TRUE(runUntil(
        clock, [&] { return evaluation.history(5, 2).size() > readings + 1; }, 30000));
    EXPECT_GT(charts.xMaximum(), newest);
    ASSERT_GT(chart.series()->count(), 1);
    EXPECT_DOUBLE_EQ(chart.series()->points().constLast().x(), charts.xMaximum());
    EXPECT_EQ(chart.lColor->text(), QLocale().toString(evaluation.history(5, 2).last(), 'f', 2));
    EXPECT_EQ(spectrum.Series1->count(), SpectralPoints);
    screenshot(&screen, QStringLiteral("charts-trend.png"));
    if (const QString folder = qEnvironmentVariable("TINTOR_SCREENSHOT_DIR"); !folder.isEmpty())
        spectrum.grab().save(QDir(folder).filePath(QStringLiteral("charts-spectrum.png")));

    // "Time" opens the history window; at 0 the first reading stands at the chart's left edge, and
    // its OK returns the chart to following the readings.
    bool historySeen = false;
    QTimer::singleShot(0, [&] {
        auto *window = qobject_cast<TFrmTime *>(QApplication::activeModalWidget());
        historySeen = window != nullptr;
        if (!window)
            return;
        EXPECT_FALSE(charts.online());
        EXPECT_EQ(window->tbTime->value(), HistoryWindow::SliderMaximum);
        EXPECT_FALSE(window->lTime->text().isEmpty());
        EXPECT_TRUE(window->lDist->text().endsWith(QStringLiteral(" m")));
        window->tbTime->setValue(0);
        window->history().TimerUpdateTimer(); // the 300 ms update
        double first = 0, last = 0;
        ASSERT_TRUE(charts.seriesExtent(false, first, last));
        EXPECT_DOUBLE_EQ(charts.xMinimum(), first);
        screenshot(window, QStringLiteral("time-window.png"));
        window->btnOK->click();
    });
    chart.btnTime->click();
    EXPECT_TRUE(historySeen);
    EXPECT_FALSE(console->timeWindow().isVisible());
    EXPECT_TRUE(charts.online());
    chart.btnCancel->click();
    EXPECT_FALSE(chart.isVisible());
    EXPECT_FALSE(spectrum.isVisible());
    EXPECT_TRUE(screen.btnStop->isVisible());
    EXPECT_TRUE(screen.btnStripe->isVisible());

    // A colour panel opens the chart of its field while running.
    named(&screen, QStringLiteral("Head 1 unit 1"))->click();
    EXPECT_TRUE(charts.isOpen());
    EXPECT_EQ(charts.shownField(), 3);
    EXPECT_EQ(charts.shownHead(), 1);
    chart.btnCancel->click();

    screen.btnStripe->click();
    EXPECT_FALSE(stripes.isVisible());
    EXPECT_EQ(screen.btnStripe->text(), services.context().message(92));

    cycle.StopJob();
    EXPECT_FALSE(stripes.isVisible());
    emulator.quit();
}

} // namespace
