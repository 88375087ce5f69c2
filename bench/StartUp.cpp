// Start-up of the operator application up to the main window shown: single-instance check,
// splash, the screens of the frame, database module, language tables and texts, display check.
// Runs on the offscreen platform with the display metrics of the target screen.
#include "AppTermination.h"
#include "DisplayCheck.h"
#include "ProcessFlags.h"
#include "ProgramLogs.h"
#include "Settings.h"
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
        Settings().setMkcount(2);
        state.ResumeTiming();
    }
    ClearTerminationRequest();
    processFlags() = ProcessFlags {};
    TargetDisplay display;
    StartupSequence::Services services;
    services.display = &display;
    services.printers = [] { return QStringList { QStringLiteral("Printer") }; };
    services.instanceName = QStringLiteral("TintorBench-") + QUuid::createUuid().toString(QUuid::Id128);
    StartupSequence startup(services);
    std::unique_ptr<TTinDataDm> dataModule;
    startup.registerScreen(QStringLiteral("TFrmMain"), [] { FrmMain = new TFrmMain; });
    startup.registerScreen(QStringLiteral("TFrmPass"), [] { FrmPass = new TFrmPass; });
    startup.registerScreen(QStringLiteral("TTinDataDm"), [&dataModule] {
        dataModule = std::make_unique<TTinDataDm>();
        dataModule->create();
    });
    startup.registerScreen(QStringLiteral("TFrmInfo"), [] { FrmInfo = new TFrmInfo; });
    startup.registerScreen(QStringLiteral("TfrmKeyboard"), [] { frmKeyboard = new TfrmKeyboard; });
    startup.registerScreen(QStringLiteral("TFrmConfirm"), [] { FrmConfirm = new TFrmConfirm; });
    startup.registerScreen(QStringLiteral("TFrmProgress"), [] { FrmProgress = new TFrmProgress; });
    if (startup.start() != StartupSequence::Outcome::RunLoop)
        state.SkipWithError("start-up did not reach the message loop");
    FrmMain->show();
    QCoreApplication::processEvents();

    state.PauseTiming();
    startup.instance().release();
    delete FrmMain;
    delete FrmPass;
    delete FrmInfo;
    delete frmKeyboard;
    delete FrmConfirm;
    delete FrmProgress;
    FrmMain = nullptr;
    FrmPass = nullptr;
    FrmInfo = nullptr;
    frmKeyboard = nullptr;
    FrmConfirm = nullptr;
    FrmProgress = nullptr;
    dataModule.reset();
    freeProgramLogs();
    state.ResumeTiming();
}

void BM_StartupToMainWindow(benchmark::State &state)
{
    QTemporaryDir home;
    qputenv("TINTOR_HOME", home.path().toLocal8Bit());
    Settings().setMkcount(2);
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
