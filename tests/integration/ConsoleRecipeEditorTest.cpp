// The console's "Start" and "Back" open the recipe editor: a job accepted with "New" leaves the
// console ready with that job, "Close" leaves the idle console.
#include "ConsoleAssembly.h"
#include "HeadService.h"
#include "LampDriver.h"
#include "LampOptions.h"
#include "LampTimer.h"
#include "LocalPipeTransport.h"
#include "MeasurementModel.h"
#include "PressClock.h"
#include "PressSender.h"
#include "Settings.h"
#include "SigTowerLibrary.h"
#include "TFrmMain.h"
#include "TFrmRecipe.h"
#include "TTinDataDm.h"
#include "tests/common/TestSupport.h"
#include "tests/frame/FrameTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tintor;
using namespace tintor::test;
using C = ConsoleControl;

namespace
{

class IdleLampTimer final : public LampTimer
{
public:
    void start(int) override { active_ = true; }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }

private:
    bool active_ = false;
};

// The console as the program puts it together, on the demo data, without heads.
class ConsoleRecipeEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QProcess::execute(binFile(QStringLiteral("tintor-tool")), { QStringLiteral("demo-data") }), 0);
        ASSERT_TRUE(data.create()) << data.lastError().toStdString();
        measurements.headCount = 2;
        heads = std::make_unique<HeadService>(measurements);
        heads->protocol().setServiceLogFolder(home.path());
        heads->api().setReportErrors(false);
        lampOptions = std::make_unique<SettingsLampOptions>(lampSettings);
        lamp = std::make_unique<LampDriver>(noLibrary, *lampOptions, lampTimer);
        pipe = std::make_unique<LocalPipeTransport>(QStringLiteral("tintor-no-pipe"), pressClock, 2000);
        press = std::make_unique<PressSender>(*pipe, pressClock);
        console = std::make_unique<ConsoleAssembly>(
            parts.ctx, *heads, measurements, data.db(), screen, ConsoleSurroundings { *lamp, *press, &data });
        console->cycle().show();
    }

    void TearDown() override
    {
        console.reset();
    }

    QPushButton *consoleButton(const char *name) { return screen.findChild<QPushButton *>(QLatin1String(name)); }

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
    std::unique_ptr<HeadService> heads;
    const Settings lampSettings = parts.ctx.settings();
    std::unique_ptr<SettingsLampOptions> lampOptions;
    IdleLampTimer lampTimer;
    SigTowerLibrary noLibrary { home.file(QStringLiteral("nowhere/libsigtower.so")) };
    std::unique_ptr<LampDriver> lamp;
    SteadyPressClock pressClock;
    std::unique_ptr<LocalPipeTransport> pipe;
    std::unique_ptr<PressSender> press;
    TFrmMain screen { parts.ctx, parts.dialogs, parts.shutdown };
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
    whenEditorOpen([](TFrmRecipe &editor) { acceptFromTemplate(editor, QStringLiteral("Fresh1"), QStringLiteral("500")); });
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
    whenEditorOpen([](TFrmRecipe &editor) { editor.findChild<QPushButton *>(QStringLiteral("btnRecipeExit"))->click(); });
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

} // namespace
