// Start-up of the operator application up to the main window shown: single-instance check,
// splash, the screens of the frame, database module, language tables and texts, display check.
// Runs on the offscreen platform with the display metrics of the target screen.
#include "AppTermination.h"
#include "DisplayCheck.h"
#include "FrameDialogs.h"
#include "ProgramServices.h"
#include "ScreenDialogs.h"
#include "ShutdownSequence.h"
#include "SystemCommands.h"
#include "StartupSequence.h"
#include "TFrmConfirm.h"
#include "TFrmInfo.h"
#include "TFrmMain.h"
#include "TFrmPass.h"
#include "TFrmProgress.h"
#include "TTinDataDm.h"
#include "TfrmKeyboard.h"
#include "TfrmSplash.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tintor;

namespace
{

class TargetDisplay final : public DisplayMetrics
{
public:
    int dotsPerInch() const override { return 96; }
    QSize screenSize() const override { return { 1024, 768 }; }
};

// One start-up to the main window shown; the screens are removed again outside the timing.
void startOnce(benchmark::State &state, bool freshProgramFolder)
{
    std::unique_ptr<QTemporaryDir> home;
    if (freshProgramFolder) {
        state.PauseTiming();
        home = std::make_unique<QTemporaryDir>();
        qputenv("TINTOR_HOME", home->path().toLocal8Bit());
        ProgramServices().context().settings().setMkcount(2);
        state.ResumeTiming();
    }
    ClearTerminationRequest();
    ProgramServices program;
    const ProgramContext &context = program.context();
    FrameDialogs dialogs;
    ScreenDialogs screenDialogs(dialogs);
    program.dialogs().attach(&screenDialogs);
    ProcessSystemCommands commands(context.settingsStore);
    ShutdownSequence shutdown(context, commands);
    TargetDisplay display;
    StartupSequence::Services services;
    services.display = &display;
    services.printers = [] { return QStringList { QStringLiteral("Printer") }; };
    services.instanceName = QStringLiteral("TintorBench-") + QUuid::createUuid().toString(QUuid::Id128);
    services.programDialogs = &program.dialogs();
    StartupSequence startup(context, dialogs, services);
    std::unique_ptr<TTinDataDm> dataModule;
    std::unique_ptr<TFrmMain> mainScreen;
    std::unique_ptr<TFrmPass> pass;
    std::unique_ptr<TFrmInfo> info;
    std::unique_ptr<TfrmKeyboard> keyboard;
    std::unique_ptr<TFrmConfirm> confirm;
    std::unique_ptr<TFrmProgress> progress;
    startup.registerScreen(QStringLiteral("TFrmMain"),
        [&] { mainScreen = std::make_unique<TFrmMain>(context, dialogs, shutdown); });
    startup.registerScreen(QStringLiteral("TFrmPass"), [&] {
        pass = std::make_unique<TFrmPass>(context, dialogs);
        dialogs.pass = pass.get();
    });
    startup.registerScreen(QStringLiteral("TTinDataDm"), [&] {
        dataModule = std::make_unique<TTinDataDm>(context);
        dataModule->create();
    });
    startup.registerScreen(QStringLiteral("TFrmInfo"), [&] {
        info = std::make_unique<TFrmInfo>();
        dialogs.info = info.get();
    });
    startup.registerScreen(QStringLiteral("TfrmKeyboard"), [&] {
        keyboard = std::make_unique<TfrmKeyboard>();
        dialogs.keyboard = keyboard.get();
    });
    startup.registerScreen(QStringLiteral("TFrmConfirm"), [&] {
        confirm = std::make_unique<TFrmConfirm>();
        dialogs.confirm = confirm.get();
    });
    startup.registerScreen(QStringLiteral("TFrmProgress"), [&] {
        progress = std::make_unique<TFrmProgress>();
        dialogs.progress = progress.get();
    });
    if (startup.start() != StartupSequence::Outcome::RunLoop)
        state.SkipWithError("start-up did not reach the message loop");
    mainScreen->show();
    QCoreApplication::processEvents();

    state.PauseTiming();
    startup.instance().release();
    program.dialogs().attach(nullptr);
    dialogs = {};
    mainScreen.reset();
    pass.reset();
    info.reset();
    keyboard.reset();
    confirm.reset();
    progress.reset();
    dataModule.reset();
    context.logs.free();
    state.ResumeTiming();
}

void BM_StartupToMainWindow(benchmark::State &state)
{
    QTemporaryDir home;
    qputenv("TINTOR_HOME", home.path().toLocal8Bit());
    ProgramServices().context().settings().setMkcount(2);
    for (auto _ : state)
        startOnce(state, false);
}
BENCHMARK(BM_StartupToMainWindow)->Unit(benchmark::kMillisecond)->Iterations(20);

// First start in an empty program folder: tables and language tables are created.
void BM_FirstStartToMainWindow(benchmark::State &state)
{
    for (auto _ : state)
        startOnce(state, true);
}
BENCHMARK(BM_FirstStartToMainWindow)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
