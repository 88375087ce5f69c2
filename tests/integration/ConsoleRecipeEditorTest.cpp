// The console's "Start" and "Back" open the recipe editor: a job accepted with "New" leaves the
// console ready with that job, "Close" leaves the idle console.
#include "ConfigModel.h"
#include "ConsoleAssembly.h"
#include "ConsoleTestParts.h"
#include "HeadService.h"
#include "MeasurementFrame.h"
#include "MeasurementModel.h"
#include "PatchReading.h"
#include "RecipeEditorAssembly.h"
#include "ServiceStatusBar.h"
#include "Settings.h"
#include "TFrmMain.h"
#include "TFrmRecipe.h"
#include "TFrmSettings.h"
#include "TTinDataDm.h"
#include "TestSupport.h"
#include "tests/frame/FrameTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>

using namespace tintor;
using namespace tintor::test;
using C = ConsoleControl;

namespace
{

// The console as the program puts it together, on the demo data, without heads.
class ConsoleRecipeEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(
            QProcess::execute(binFile(QStringLiteral("tintor-tool")), { QStringLiteral("demo-data") }), 0);
        ASSERT_TRUE(data.create()) << data.lastError().toStdString();
        measurements.headCount = 2;
        heads = std::make_unique<HeadService>(measurements, &clock);
        heads->protocol().serviceLog().setFolder(home.path());
        heads->api().setReportErrors(false);
        around = std::make_unique<LampAndPress>(home, parts.ctx.settings(), QStringLiteral("tintor-no-pipe"));
        console = std::make_unique<ConsoleAssembly>(
            parts.ctx, *heads, measurements, data.db(), screen, around->surroundings(&data));
        console->cycle().show();
    }

    void TearDown() override { console.reset(); }

    // The configuration screen's model on the program's data, loaded as at its showing.
    std::unique_ptr<ConfigModel> configuration()
    {
        auto model = std::make_unique<ConfigModel>(parts.ctx);
        model->setDatabase(data.db());
        model->load();
        return model;
    }

    QPushButton *consoleButton(const char *name)
    {
        return screen.findChild<QPushButton *>(QLatin1String(name));
    }

    // Runs the steps on the editor once its modal loop is running.
    template <typename Steps> void whenEditorOpen(Steps steps)
    {
        QTimer::singleShot(0, [this, steps] {
            TFrmRecipe *editor = qobject_cast<TFrmRecipe *>(QApplication::activeModalWidget());
            editorSeen = editor != nullptr;
            if (!editor)
                return;
            editorTitle = editor->windowTitle();
            steps(*editor);
        });
    }

    TempHome home;
    ScreenParts parts;
    TTinDataDm data { parts.ctx };
    MeasurementModel measurements;
    StepHeadClock clock;
    std::unique_ptr<HeadService> heads;
    std::unique_ptr<LampAndPress> around;
    TFrmMain screen { parts.ctx, parts.dialogs, parts.shutdown, parts.commands };
    std::unique_ptr<ConsoleAssembly> console;
    bool editorSeen = false;
    QString editorTitle;
};

// Takes the stored demo job as template and accepts it under a new name.
void acceptFromTemplate(TFrmRecipe &editor, const QString &name, const QString &length)
{
    auto *grid = editor.findChild<QTableView *>(QStringLiteral("sgRecipe"));
    ASSERT_TRUE(grid && grid->model() && grid->model()->rowCount() > 0);
    grid->setCurrentIndex(grid->model()->index(0, 0));
    editor.findChild<QPushButton *>(QStringLiteral("btnSelect"))->click();
    editor.findChild<QLineEdit *>(QStringLiteral("eJob"))->setText(name);
    editor.findChild<QLineEdit *>(QStringLiteral("eLength"))->setText(length);
    editor.findChild<QPushButton *>(QStringLiteral("btnNew"))->click();
}

TEST_F(ConsoleRecipeEditorTest, StartOpensTheEditorAndNewLeavesTheConsoleReadyWithTheJob)
{
    ASSERT_TRUE(console->cycle().display().isVisible(C::btnStart));
    whenEditorOpen([](TFrmRecipe &editor) {
        acceptFromTemplate(editor, QStringLiteral("Fresh1"), QStringLiteral("500"));
    });
    consoleButton("btnStart")->click();

    EXPECT_TRUE(editorSeen);
    EXPECT_EQ(editorTitle, QStringLiteral("Tintor - Recipe"));
    EXPECT_EQ(console->cycle().state().jobName, QStringLiteral("Fresh1"));
    EXPECT_FALSE(console->cycle().state().jobCode.isEmpty());
    EXPECT_EQ(console->job().paperLength, 5000);
    EXPECT_EQ(measurements.counters.repeatLength, 5000);
    ConsoleDisplay &d = console->cycle().display();
    EXPECT_EQ(d.recipe, QStringLiteral("Fresh1"));
    EXPECT_TRUE(d.isVisible(C::btnOK));
    EXPECT_TRUE(d.isVisible(C::btnBack));
    EXPECT_FALSE(d.isVisible(C::btnStart));
    EXPECT_TRUE(console->job().head(1).panelSlots[0] != 0) << "the template's panels stay assigned";

    // "Back" opens the editor again; "Close" there leaves the console idle.
    editorSeen = false;
    whenEditorOpen([](TFrmRecipe &editor) {
        editor.findChild<QPushButton *>(QStringLiteral("btnRecipeExit"))->click();
    });
    consoleButton("btnBack")->click();
    EXPECT_TRUE(editorSeen);
    EXPECT_TRUE(d.recipe.isEmpty());
    EXPECT_TRUE(console->cycle().state().jobName.isEmpty()) << "the ready job is given up";
    EXPECT_TRUE(d.isVisible(C::btnStart));
    EXPECT_FALSE(d.isVisible(C::btnOK));
}

TEST_F(ConsoleRecipeEditorTest, RefusedNewKeepsTheEditorOpenAndCloseLeavesTheIdleConsole)
{
    // The demo job's own name exists in another letter case: refused, the editor stays; then "Close".
    bool stillOpen = false;
    whenEditorOpen([&stillOpen](TFrmRecipe &editor) {
        acceptFromTemplate(editor, QStringLiteral("demo"), QStringLiteral("500"));
        stillOpen = editor.isVisible();
        editor.findChild<QPushButton *>(QStringLiteral("btnRecipeExit"))->click();
    });
    consoleButton("btnStart")->click();

    EXPECT_TRUE(editorSeen);
    EXPECT_TRUE(stillOpen);
    ConsoleDisplay &d = console->cycle().display();
    EXPECT_TRUE(console->cycle().state().jobName.isEmpty());
    EXPECT_TRUE(d.recipe.isEmpty());
    EXPECT_TRUE(d.isVisible(C::btnStart));
    EXPECT_TRUE(d.isVisible(C::btnReset));
    EXPECT_FALSE(d.isVisible(C::btnOK));
    EXPECT_FALSE(d.isVisible(C::btnBack));
}

// During a scan the console's evaluation stores each reading as reference data and counts it back
// through the editor's reference measuring; the scan ends once every patch was read twice.
TEST_F(ConsoleRecipeEditorTest, EvaluationStoresScanReadingsAndCountsThemInTheEditorsScan)
{
    ReferenceScan &scan = console->recipeLink().recipeEditor().scan();
    scan.settings.headCount = 1;
    scan.settings.eMaxColorDelta = 0;
    scan.repeatLength = 1000;
    int redraws = 0;
    QObject::connect(&scan, &ReferenceScan::headChanged, [&redraws](int head) { redraws += head == 1; });
    heads->status().setText(ServiceStatusBar::Link, QString());
    ASSERT_EQ(scan.Scan(), 0);
    // The scan opens the head link first; without a device the link says it is not connected.
    EXPECT_EQ(heads->status().text(ServiceStatusBar::Link), QStringLiteral("ERROR: not connected"));
    ASSERT_TRUE(measurements.modes.RecipeMeasuring);
    const int strip = console->job().head(1).scanPosition;
    ASSERT_GT(strip, 0);
    const int fields = scan.FieldCount(1, strip);
    ASSERT_GT(fields, 0);

    auto readingOf = [](int patch) {
        PatchReading r;
        r.head = 1;
        r.patch = patch;
        r.displayColour = 0x00102030u + uint32_t(patch);
        for (int p = 0; p < SpectralPoints; ++p) {
            r.curve[size_t(p)] = 300.0 + 20.0 * p + patch;
            r.axis[size_t(p)] = 400 + 10 * p;
        }
        return r;
    };
    redraws = 0;
    for (int f = 1; f <= fields; ++f)
        measurements.HandOver(readingOf(f));
    EXPECT_TRUE(scan.scanning());
    EXPECT_FALSE(scan.everyPatchHasSeveralReadings());
    EXPECT_TRUE(scan.run(1).found);
    EXPECT_EQ(scan.run(1).scannedStrip, strip);
    for (int f = 1; f <= fields; ++f) {
        EXPECT_EQ(scan.run(1).readings[size_t(f - 1)], 1) << f;
        EXPECT_EQ(console->job().field(1, f).colour, int(0x00102030 + f)) << f;
        EXPECT_EQ(console->evaluation().cellColour(f, 1), 0x00102030u + uint32_t(f)) << f;
        EXPECT_EQ(console->job().field(1, f).spectrum.pointCount, SpectralPoints) << f;
        EXPECT_EQ(console->job().field(1, f).solidField, f);
    }
    EXPECT_GE(redraws, fields);

    for (int f = 1; f <= fields; ++f)
        measurements.HandOver(readingOf(f));
    EXPECT_FALSE(scan.scanning()) << "complete after the second reading of every patch";
    EXPECT_FALSE(measurements.modes.RecipeMeasuring);
    for (int f = 1; f <= fields; ++f)
        EXPECT_GT(console->job().field(1, f).reference, 0) << f;

    // Outside a scan the reference measuring has nothing to finish.
    ReferenceMeasuring &measuring = console->recipeLink();
    EXPECT_FALSE(measuring.everyPatchHasSeveralReadings());
}

// A substrate row typed into the configuration screen's grid and saved with its OK is the paper the
// recipe editor lists; choosing it gives every field the row's pre-alarm (grid column 2) and alarm
// (grid column 3).
TEST_F(ConsoleRecipeEditorTest, SubstrateRowSavedByTheConfigurationGivesTheEditorsTolerances)
{
    const auto saved = configuration();
    TFrmSettings screen(*saved, parts.dialogs);
    screen.showValues();
    const int row = saved->paper().rowCount();
    const QStringList cells { QStringLiteral("Film"), QStringLiteral("4"), QStringLiteral("9"),
        QStringLiteral("6") };
    for (int column = 1; column <= 4; ++column)
        screen.sgPaper->item(row, column)->setText(cells.at(column - 1));
    ASSERT_TRUE(saved->paper().validate().valid);
    screen.btnServiceOKClick();
    ASSERT_EQ(saved->paper().paperNames(), QStringList { QStringLiteral("Film") });

    QString prealarm, alarm;
    int fieldPrealarm = 0, fieldAlarm = 0;
    whenEditorOpen([&](TFrmRecipe &editor) {
        auto *paper = editor.findChild<QComboBox *>(QStringLiteral("cbPaper"));
        const int film = paper->findText(QStringLiteral("Film"));
        if (film >= 0) {
            paper->setCurrentIndex(film);
            emit paper->activated(film);
        }
        prealarm = editor.findChild<QComboBox *>(QStringLiteral("cbPreAlarm"))->currentText();
        alarm = editor.findChild<QComboBox *>(QStringLiteral("cbAlarm"))->currentText();
        fieldPrealarm = console->job().field(2, 64).prealarm;
        fieldAlarm = console->job().field(2, 64).alarm;
        editor.findChild<QPushButton *>(QStringLiteral("btnRecipeExit"))->click();
    });
    consoleButton("btnStart")->click();
    ASSERT_TRUE(editorSeen);
    EXPECT_EQ(prealarm, QStringLiteral("4"));
    EXPECT_EQ(alarm, QStringLiteral("9"));
    EXPECT_EQ(fieldPrealarm, 4);
    EXPECT_EQ(fieldAlarm, 9);
}

// The row "Default" that the editor writes into an empty substrate table passes the configuration
// grid's own check, so the configuration's OK keeps it.
TEST_F(ConsoleRecipeEditorTest, DefaultSubstrateRowOfTheEditorPassesTheConfigurationsCheck)
{
    whenEditorOpen([](TFrmRecipe &editor) {
        editor.findChild<QPushButton *>(QStringLiteral("btnRecipeExit"))->click();
    });
    consoleButton("btnStart")->click();
    ASSERT_TRUE(editorSeen);
    const auto loaded = configuration();
    ASSERT_EQ(loaded->paper().rowCount(), 1);
    EXPECT_EQ(loaded->paper().cell(0, 1), QStringLiteral("Default"));
    EXPECT_EQ(loaded->paper().cell(0, 2), QStringLiteral("3"));
    EXPECT_EQ(loaded->paper().cell(0, 3), QStringLiteral("5"));
    const PaperGrid::Validation check = loaded->paper().validate();
    EXPECT_TRUE(check.valid);
    EXPECT_EQ(check.message, 0);
}

// The scan and the test run with the scan fields as the configuration saved them.
TEST_F(ConsoleRecipeEditorTest, ScanTakesTheScanFieldsTheConfigurationSaved)
{
    const auto saved = configuration();
    saved->setValue(QStringLiteral("eScanTime"), QStringLiteral("12000"));
    saved->setValue(QStringLiteral("eScantimeout"), QStringLiteral("1500"));
    saved->setValue(QStringLiteral("eMaxColorDelta"), QStringLiteral("7"));
    saved->ok();
    whenEditorOpen([](TFrmRecipe &editor) {
        editor.findChild<QPushButton *>(QStringLiteral("btnRecipeExit"))->click();
    });
    consoleButton("btnStart")->click();
    ASSERT_TRUE(editorSeen);
    const ScanSettings &scan = console->recipeLink().recipeEditor().scan().settings;
    EXPECT_EQ(scan.eScanTime, 12000);
    EXPECT_EQ(scan.eScantimeout, 1500);
    EXPECT_EQ(scan.eMaxColorDelta, 7);
}

// A CMYK scan on the engine's own spectral axis (535 nm and 625 nm in place of 540 and 630): the
// cyan and magenta fields learn the density at their filter's point as their reference.
TEST_F(ConsoleRecipeEditorTest, CyanAndMagentaFieldsOfACmykScanLearnTheirReferences)
{
    ReferenceScan &scan = console->recipeLink().recipeEditor().scan();
    scan.settings.headCount = 1;
    scan.settings.eMaxColorDelta = 0;
    scan.repeatLength = 1000;
    console->job().cmyk = true;
    ASSERT_EQ(scan.Scan(), 0);
    const int fields = scan.FieldCount(1, console->job().head(1).scanPosition);
    ASSERT_GE(fields, 2);

    // Odd fields cyan (dense at 625 and 670 nm), even fields magenta (dense at 535 and 570 nm).
    auto readingOf = [](int patch) {
        MeasurementFrame frame;
        const bool cyan = patch % 2 == 1;
        for (int c = 0; c < MeasurementFrame::ChannelCount; ++c)
            frame.channels[size_t(c)] = 150;
        frame.channels[size_t(cyan ? 7 : 4)] = 1400;
        frame.channels[size_t(cyan ? 8 : 5)] = 1200;
        PatchReading r;
        EXPECT_TRUE(BuildPatchReading(frame, patch - 1, r));
        return r;
    };
    const PatchReading cyanReading = readingOf(1);
    ASSERT_EQ(cyanReading.axis[14], 535);
    ASSERT_EQ(cyanReading.axis[23], 625);
    for (int round = 0; round < 2; ++round)
        for (int f = 1; f <= fields; ++f)
            measurements.HandOver(readingOf(f));
    ASSERT_FALSE(scan.scanning());
    for (int f = 1; f <= fields; ++f) {
        const JobRecipe::Field &field = console->job().field(1, f);
        const int filter = f % 2 == 1 ? 23 : 14;
        EXPECT_EQ(field.filter, filter) << f;
        const double density = readingOf(f).curve[size_t(filter)];
        EXPECT_EQ(field.reference, int(std::lround(density / 10))) << f;
        EXPECT_GT(field.reference, 100) << f;
    }
}

// "--run-template" loads and accepts the stored job as the editor's "Set" and "New" do.
TEST_F(ConsoleRecipeEditorTest, RunTemplateAcceptsTheStoredJobAsTheEditorDoes)
{
    QString error;
    ASSERT_TRUE(console->runTemplate(QStringLiteral("Demo"), error)) << error.toStdString();
    JobRecipe &job = console->job();
    EXPECT_TRUE(job.name.startsWith(QStringLiteral("Demo_")));
    EXPECT_EQ(console->cycle().state().jobName, job.name);
    EXPECT_EQ(console->cycle().display().recipe, job.name);
    EXPECT_FALSE(job.code.isEmpty());
    EXPECT_GT(job.paperLength, 0);
    EXPECT_EQ(measurements.counters.repeatLength, job.paperLength) << "the repeat length goes to the engine";
    for (int h = 1; h <= 2; ++h)
        for (int f = 1; f <= 64; ++f) {
            const JobRecipe::Field &field = job.field(h, f);
            ASSERT_EQ(field.mode, field.solidField != 0 && field.solidField != f ? 1 : 0) << h << "/" << f;
        }
    // The template's panels take the colours of their fields.
    ColourPanels &panels = console->cycle().panels();
    int coloured = 0;
    for (int h = 1; h <= 2; ++h)
        for (int u = 1; u <= ColourPanels::Units; ++u)
            if (const int f = panels.Sysfield(u, h); f >= 1 && f <= PatchSlots) {
                EXPECT_EQ(
                    panels.slot(u, h).buttonColour, ColourPanels::fromColourValue(job.field(h, f).colour))
                    << h << "/" << u;
                ++coloured;
            }
    EXPECT_GT(coloured, 0);
    EXPECT_TRUE(console->cycle().display().isVisible(C::btnOK));
    EXPECT_FALSE(console->runTemplate(QStringLiteral("Nothing"), error));
}

} // namespace
