#pragma once

#include "ConfigLinks.h"
#include "ConsoleTimer.h"
#include "FrameDialogs.h"
#include "LampDriver.h"
#include "LampOptions.h"
#include "LampTimer.h"
#include "LocalPipeTransport.h"
#include "MeasurementModel.h"
#include "PressClock.h"
#include "PressSender.h"
#include "ProgramContext.h"
#include "ScreenDialogs.h"
#include "SerialPressOutput.h"
#include "Settings.h"
#include "ShutdownSequence.h"
#include "SigTowerLibrary.h"
#include "SingleInstance.h"
#include "StartupScreens.h"
#include "StartupSequence.h"
#include "SystemCommands.h"
#include "TerminationSignals.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <memory>

namespace tintor
{

class CommonDialogScreens;
class ConfigurationScreen;
class ConsoleAssembly;
class DisplayMetrics;
class ProgramConfigEffects;
class ProgramConfigurationOpener;
class HeadClock;
class HeadLinkStatusLine;
class HeadService;
class ProgramServices;
class ConsoleInkPeers;
class PressControl;
class TFrmControl;
class RecordedTable;
class SimulationSetup;
class TFrmSimulation;
class TFrmMain;
class TFrmService;
class TTinDataDm;

// The operator application put together: it makes the services and screens at their places in
// the start, owns them, and ends them in order after the message loop.
class TintorProgram final : private StartupScreens
{
public:
    // What the machine offers, each the machine's own when left null.
    struct Machine {
        const DisplayMetrics *display = nullptr;
        HeadClock *headClock = nullptr; // the heads' clock and waits
        // "--replay": the heads are this recorded table played back (taken over; null: the heads
        // of the settings), at replaySpeed times the recorded pace (0: as fast as read).
        RecordedTable *replay = nullptr;
        double replaySpeed = 1;
    };

    // runTemplate: the console starts ready with a new job made from this template (empty: no);
    // startRun: the job's run then starts as by "Run".
    TintorProgram(
        ProgramServices &services, const QString &runTemplate, Machine machine, bool startRun = false);
    TintorProgram(ProgramServices &services, const QString &runTemplate)
        : TintorProgram(services, runTemplate, Machine {})
    {
    }
    ~TintorProgram() override;
    TintorProgram(const TintorProgram &) = delete;
    TintorProgram &operator=(const TintorProgram &) = delete;

    // The start, the message loop and the end; returns the exit code.
    int exec();
    // The start without the message loop (the main window is shown when the loop is due); the
    // caller runs the events.
    StartupSequence::Outcome start();

    // The parts as the start made them (null before their place in the start).
    TFrmMain *mainScreen() const { return mainScreen_.get(); }
    HeadService *headService() const { return headService_.get(); }
    ConsoleAssembly *console() const { return console_.get(); }
    ConfigurationScreen *configuration() const { return configuration_.get(); }
    // The technician's window, opened by the configuration's "Advanced".
    TFrmService *serviceScreen() const { return serviceScreen_.get(); }
    // "Tintor - Simulation", opened by the configuration's "Simulation".
    TFrmSimulation *simulationScreen() const { return simulationScreen_.get(); }
    PressSender &press() { return press_; }
    // The serial channel to the press (TINTOR_PRESS_DEVICE names its device).
    SerialPressOutput &serialPress() { return serial_; }
    // The ink control and its window "Tintor - Control" (made with the console).
    PressControl *pressControl() const { return pressControl_.get(); }
    TFrmControl *controlScreen() const { return controlScreen_.get(); }
    // The engine's measurement model, with the strip tables as last loaded.
    MeasurementModel &measurements() { return measurements_; }
    // The configuration's buttons that open the screens of other subsystems; each subsystem sets
    // its opener when its screen exists.
    ConfigOpenerTable &configurationOpeners() { return configOpeners_; }

private:
    void createScreen(StartupStep step) override;
    void showMainWindow() override;
    void closeMainScreen() override;

    void createMainScreen();
    void createDataModule();
    void createHeadService();
    void createConfiguration();
    void createSimulation();
    void linkConfiguration();
    void startSerialPress();
    void createPressControl();
    void pressControlFailed(int message, const QString &detail);
    void testSerialPress();
    void applyServicePaneLimit();
    void shutdownStep(ShutdownSequence::Step step);
    void startQuitTimer();
    void endOnRequest();
    void closeStep();
    void end();

    ProgramServices &services_;
    const ProgramContext &context_;
    const QString runTemplate_;
    const bool startRun_;
    HeadClock *headClock_;
    RecordedTable *replay_;
    double replaySpeed_;
    QElapsedTimer sinceStart_;

    // The common dialogs, filled in as each is made; the operator dialogs show through them.
    FrameDialogs frameDialogs_;
    ScreenDialogs screenDialogs_;
    ProcessSystemCommands commands_;
    SingleInstance instance_;
    ShutdownSequence shutdown_;
    StartupSequence startup_;

    // The signal lamp starts at the end of the main screen's creation; without the library or a
    // tower it stays silent. TINTOR_SIGTOWER_LIBRARY names another library file.
    const Settings lampSettings_;
    SettingsLampOptions lampOptions_;
    QtLampTimer lampAlarmTimer_;
    SigTowerLibrary lampLibrary_;
    LampDriver lamp_;
    // The press output: result records and keep-alives over the OPC server's pipe
    // (TINTOR_OPC_PIPE names another pipe).
    SteadyPressClock pressClock_;
    LocalPipeTransport pressPipe_;
    PressSender press_;
    // The serial channel: SendTimer paces the send list, the second timer retries a closed port.
    QtConsoleTimer sendTimer_;
    QtConsoleTimer serialRetryTimer_;
    SerialPressOutput serial_;
    MeasurementModel measurements_;

    // Made at their places in the start.
    std::unique_ptr<CommonDialogScreens> commonDialogs_;
    std::unique_ptr<TFrmMain> mainScreen_;
    std::unique_ptr<TTinDataDm> dataModule_;
    std::unique_ptr<HeadService> headService_;
    std::unique_ptr<HeadLinkStatusLine> headMonitor_;
    std::unique_ptr<TFrmService> serviceScreen_;
    std::unique_ptr<ConsoleAssembly> console_;
    std::unique_ptr<ConsoleInkPeers> inkPeers_;
    std::unique_ptr<PressControl> pressControl_;
    std::unique_ptr<TFrmControl> controlScreen_;
    std::unique_ptr<SimulationSetup> simulationSetup_;
    std::unique_ptr<TFrmSimulation> simulationScreen_;
    std::unique_ptr<ConfigurationScreen> configuration_;
    // The configuration's effects on the press output, the heads and the recipe editor, and the
    // configuration as the console opens it.
    std::unique_ptr<ProgramConfigEffects> configEffects_;
    bool paneLimitLinked_ = false;
    std::unique_ptr<ProgramConfigurationOpener> configOpener_;
    ConfigOpenerTable configOpeners_;

    QTimer headLinkDisplay_;
    QTimer quitTimer_;
    // SIGTERM, SIGINT and the desktop's log-out end the program as "Exit" does, without asking.
    TerminationSignals terminationSignals_;
    QTimer endTimer_;
    bool mainScreenClosed_ = false;
    bool startReported_ = false;
};

} // namespace tintor
