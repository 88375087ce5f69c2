// Start-up of the operator application up to the main window shown: single-instance check,
// splash, the screens of the frame, database module, language tables and texts, display check.
// Runs on the offscreen platform with the display metrics of the target screen.
#include "CommonDialogScreens.h"
#include "DisplayCheck.h"
#include "FrameDialogs.h"
#include "ProgramServices.h"
#include "ScreenBenchMain.h"
#include "ScreenDialogs.h"
#include "ShutdownSequence.h"
#include "SingleInstance.h"
#include "StartupSequence.h"
#include "SystemCommands.h"
#include "TFrmMain.h"
#include "TTinDataDm.h"
#include "TfrmSplash.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tintor;

namespace
{

// Fixed metrics of 96 dots per inch and a 1024 x 768 screen, handed to the start-up as its
// display, so the display check sees the same values on whatever machine runs the benchmark.
class TargetDisplay final : public DisplayMetrics
{
public:
    int dotsPerInch() const override { return 96; }
    QSize screenSize() const override { return { 1024, 768 }; }
};

// The frame's screens and the database module, made as the program makes them.
class BenchScreens final : public StartupScreens
{
public:
    // The four references are kept, not copied, so they must outlive this object; in startOnce
    // they are all locals declared before it. The common dialogs are made here because the Login,
    // InformationBox, Keyboard, ConfirmationBox and ProgressWindow steps call into them.
    BenchScreens(const ProgramContext &context, FrameDialogs &dialogs, ShutdownSequence &shutdown,
        SystemCommands &commands)
        : context_(context)
        , dialogs_(dialogs)
        , shutdown_(shutdown)
        , commands_(commands)
    {
        commonDialogs = std::make_unique<CommonDialogScreens>(context, dialogs);
    }
    // Each start-up step makes its screen; the data module is constructed and then has create()
    // called, while HeadService and Configuration make nothing.
    void createScreen(StartupStep step) override
    {
        switch (step) {
        case StartupStep::MainScreen:
            mainScreen = std::make_unique<TFrmMain>(context_, dialogs_, shutdown_, commands_);
            break;
        case StartupStep::DataModule:
            dataModule = std::make_unique<TTinDataDm>(context_);
            dataModule->create();
            break;
        case StartupStep::Login:
            commonDialogs->createLogin();
            break;
        case StartupStep::InformationBox:
            commonDialogs->createInformationBox();
            break;
        case StartupStep::Keyboard:
            commonDialogs->createKeyboard();
            break;
        case StartupStep::ConfirmationBox:
            commonDialogs->createConfirmationBox();
            break;
        case StartupStep::ProgressWindow:
            commonDialogs->createProgressWindow();
            break;
        case StartupStep::HeadService:
        case StartupStep::Configuration:
            break; // not part of the frame's start
        }
    }
    // Dereferences mainScreen, so the MainScreen step must have run first.
    void showMainWindow() override { mainScreen->show(); }
    void closeMainScreen() override { mainScreen->close(); }

    std::unique_ptr<CommonDialogScreens> commonDialogs;
    std::unique_ptr<TTinDataDm> dataModule;
    std::unique_ptr<TFrmMain> mainScreen;

private:
    const ProgramContext &context_;
    FrameDialogs &dialogs_;
    ShutdownSequence &shutdown_;
    SystemCommands &commands_;
};

class OnePrinter final : public PrinterList
{
public:
    QStringList printerNames() const override { return { QStringLiteral("Printer") }; }
};

// One start-up to the main window shown; the screens are removed again outside the timing.
void startOnce(benchmark::State &state, bool freshProgramFolder)
{
    // Held here so a fresh temporary folder lives until startOnce returns, past the teardown; it
    // stays empty when the folder is shared.
    std::unique_ptr<QTemporaryDir> home;
    if (freshProgramFolder) {
        // Making the folder and setting the count through a throwaway ProgramServices happen with
        // the timer paused, so only the start-up itself is measured.
        state.PauseTiming();
        home = std::make_unique<QTemporaryDir>();
        qputenv("TINTOR_HOME", home->path().toLocal8Bit());
        ProgramServices().context().settings().setMkcount(2);
        state.ResumeTiming();
    }
    ProgramServices program;
    const ProgramContext &context = program.context();
    FrameDialogs dialogs;
    ScreenDialogs screenDialogs(dialogs);
    program.dialogs().attach(&screenDialogs);
    ProcessSystemCommands commands(context.settingsStore);
    // A new name each call, so the single-instance check never meets a name left by an earlier
    // iteration.
    SingleInstance instance(QStringLiteral("TintorBench-") + QUuid::createUuid().toString(QUuid::Id128));
    ShutdownSequence shutdown(context, commands, instance);
    BenchScreens screens(context, dialogs, shutdown, commands);
    const TargetDisplay display;
    const OnePrinter printer;
    StartupSequence startup(context, dialogs, instance, screens,
        { .display = &display, .printers = &printer, .programDialogs = &program.dialogs() });
    if (startup.start() != StartupSequence::Outcome::RunLoop)
        state.SkipWithError("start-up did not reach the message loop");
    screens.showMainWindow();
    // Lets the events queued by showing the window be handled inside the timing.
    QCoreApplication::processEvents();

    // Teardown runs untimed; the program's dialogs are detached because screenDialogs, declared
    // after program, is destroyed before it.
    state.PauseTiming();
    instance.release();
    program.dialogs().attach(nullptr);
    screens.mainScreen.reset();
    screens.commonDialogs.reset();
    screens.dataModule.reset();
    context.logs.free();
    state.ResumeTiming();
}

// One folder for all iterations, with the count set once, so these are repeat starts in an
// existing program folder.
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
    // Each iteration passes true, so every start gets its own empty folder.
    for (auto _ : state)
        startOnce(state, true);
}
BENCHMARK(BM_FirstStartToMainWindow)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

// runScreenBenchmarks selects the offscreen platform unless one is set.
int main(int argc, char **argv)
{
    return tintor::bench::runScreenBenchmarks(argc, argv);
}
