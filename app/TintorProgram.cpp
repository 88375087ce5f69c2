#include "TintorProgram.h"

#include "CommonDialogScreens.h"
#include "ConfigurationScreen.h"
#include "ConsoleAssembly.h"
#include "HeadLinkStatusLine.h"
#include "HeadPortSettings.h"
#include "HeadService.h"
#include "PressControl.h"
#include "PressPipeName.h"
#include "ProgramFolder.h"
#include "ProgramLogs.h"
#include "ProgramServices.h"
#include "ProgramWiring.h"
#include "TFrmControl.h"
#include "ReplayHeadPort.h"
#include "SimulationSetup.h"
#include "TFrmMain.h"
#include "TFrmProgress.h"
#include "TFrmService.h"
#include "TFrmSimulation.h"
#include "TTinDataDm.h"
#include "WallClock.h"

#include <QApplication>
#include <QSessionManager>
#include <QTextStream>
#include <utility>

namespace tintor
{

TintorProgram::TintorProgram(
    ProgramServices &services, const QString &runTemplate, Machine machine, bool startRun)
    : services_(services)
    , context_(services.context())
    , runTemplate_(runTemplate)
    , startRun_(startRun)
    , headClock_(machine.headClock)
    , replay_(machine.replay)
    , replaySpeed_(machine.replaySpeed)
    , screenDialogs_(frameDialogs_)
    , commands_(context_.settingsStore)
    , instance_(QStringLiteral("Tintor"))
    , shutdown_(context_, commands_, instance_)
    , startup_(context_, frameDialogs_, instance_, *this,
          { .display = machine.display, .programDialogs = &services.dialogs() })
    , lampSettings_(context_.settings())
    , lampOptions_(lampSettings_)
    , lampLibrary_(SigTowerLibrary::fileNameFromEnvironment())
    , lamp_(lampLibrary_, lampOptions_, lampAlarmTimer_)
    , pressPipe_(pressPipeName(), pressClock_)
    , press_(pressPipe_, pressClock_)
    , sendTimer_(300)
    , serialRetryTimer_(SerialPressOutput::ReconnectIntervalMs)
    , serial_(sendTimer_, serialRetryTimer_)
    , commonDialogs_(std::make_unique<CommonDialogScreens>(context_, frameDialogs_))
{
    sinceStart_.start();
    // Failures before the information box and the language exist are shown once they do.
    services_.dialogs().holdMessages();
    services_.dialogs().attach(&screenDialogs_);
    press_.setOptions(pressOptionsFrom(lampSettings_));
    QObject::connect(
        &press_, &PressSender::logLine, [this](const QString &text) { context_.logs.writeErrlog(text); });
    startSerialPress();
    QObject::connect(&shutdown_, &ShutdownSequence::stepReached,
        [this](ShutdownSequence::Step step) { shutdownStep(step); });
    startQuitTimer();
    QObject::connect(&terminationSignals_, &TerminationSignals::requested, [this] { endOnRequest(); });
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QObject::connect(
            gui, &QGuiApplication::commitDataRequest, [this](QSessionManager &) { endOnRequest(); });
    QObject::connect(&endTimer_, &QTimer::timeout, [this] { closeStep(); });
}

TintorProgram::~TintorProgram()
{
    end();
}

int TintorProgram::exec()
{
    const int code = startup_.exec();
    end();
    return code;
}

StartupSequence::Outcome TintorProgram::start()
{
    const StartupSequence::Outcome outcome = startup_.start();
    if (outcome == StartupSequence::Outcome::RunLoop && !context_.flags.terminationRequested)
        showMainWindow();
    return outcome;
}

// The screens end first, then the data module and the head link; from here on messages go to
// the warning output.
void TintorProgram::end()
{
    if (configuration_) {
        configuration_->model().setConsole(nullptr);
        configuration_->effects().setOthers(nullptr);
        configuration_->screen().setOpeners(nullptr);
    }
    if (console_)
        console_->attachConfiguration(nullptr);
    configOpener_.reset();
    configEffects_.reset();
    if (pressControl_)
        pressControl_->FreeControlSeries();
    measurements_.setInkControl(nullptr);
    controlScreen_.reset();
    pressControl_.reset();
    inkPeers_.reset();
    simulationScreen_.reset();
    simulationSetup_.reset();
    console_.reset();
    services_.dialogs().attach(nullptr);
    mainScreen_.reset();
    commonDialogs_.reset();
    frameDialogs_.configuration = nullptr;
    configuration_.reset();
    serviceScreen_.reset();
    dataModule_.reset();
    headMonitor_.reset();
    headService_.reset();
}

void TintorProgram::createScreen(StartupStep step)
{
    switch (step) {
    case StartupStep::MainScreen:
        return createMainScreen();
    case StartupStep::Login:
        return commonDialogs_->createLogin();
    case StartupStep::DataModule:
        return createDataModule();
    case StartupStep::InformationBox:
        return commonDialogs_->createInformationBox();
    case StartupStep::Keyboard:
        return commonDialogs_->createKeyboard();
    case StartupStep::HeadService:
        return createHeadService();
    case StartupStep::Configuration:
        return createConfiguration();
    case StartupStep::ConfirmationBox:
        return commonDialogs_->createConfirmationBox();
    case StartupStep::ProgressWindow:
        return commonDialogs_->createProgressWindow();
    }
}

void TintorProgram::createMainScreen()
{
    mainScreen_ = std::make_unique<TFrmMain>(context_, frameDialogs_, shutdown_, commands_);
    mainScreen_->setSplash(startup_.splash());
    lamp_.start();
}

void TintorProgram::createDataModule()
{
    dataModule_ = std::make_unique<TTinDataDm>(context_);
    // A missing database has its own sequence when the main screen is first shown; any other
    // failure (a table not created or not upgraded, an unusable data folder) goes to the error
    // box, once the box and the language exist.
    if (!dataModule_->create() && !context_.flags.databaseMissing)
        context_.dialogs.error(dataModule_->lastError());
}

// The head link belongs to the service screen's place in the start: made once, its backend from
// the settings (or TINTOR_HEAD_DEVICE), then ConnTimer searches for the device and ComTimer polls
// it. The main screen shows its state, refreshed twice a second.
void TintorProgram::createHeadService()
{
    const Settings settings = context_.settings();
    measurements_.headCount = settings.mkcount();
    headService_ = std::make_unique<HeadService>(measurements_, headClock_);
    headService_->applySettings(HeadPortSettings::load(settings));
    QString replayedTable;
    if (replay_) {
        replayedTable = replay_->path();
        headService_->link().Disconnect();
        headService_->api().setDevice(
            ReplayHeadPort::onLink(std::move(*replay_), replaySpeed_, headService_->link().clock()));
    }
    applyServicePaneLimit();
    headMonitor_ = std::make_unique<HeadLinkStatusLine>(*headService_);
    headService_->start();
    serviceScreen_ = std::make_unique<TFrmService>(
        context_, *headService_, dataModule_ ? dataModule_->db() : QSqlDatabase());
    if (mainScreen_) {
        console_ = std::make_unique<ConsoleAssembly>(context_, *headService_, measurements_,
            dataModule_ ? dataModule_->db() : QSqlDatabase(), *mainScreen_,
            ConsoleSurroundings { lamp_, press_, dataModule_.get(), &serial_ });
        createPressControl();
        createSimulation();
        // A run never writes into the table it replays.
        if (!replayedTable.isEmpty())
            console_->measurementTable().setReadOnlyTable(replayedTable);
        linkConfiguration();
        serviceScreen_->setMeasurementTable([this] { return console_->measurementTable().path(); });
        if (!runTemplate_.isEmpty())
            console_->runTemplateWhenShown(runTemplate_, startRun_);
    }
    const auto show = [this] {
        if (mainScreen_ && headMonitor_)
            mainScreen_->showHeadLink(headMonitor_->text(measurements_.headCount));
    };
    QObject::connect(&headLinkDisplay_, &QTimer::timeout, show);
    headLinkDisplay_.start(500);
    show();
}

// The simulation screen over the console: made with the console, it takes the simulation's
// settings at once (a simulation left on replays again after a restart).
void TintorProgram::createSimulation()
{
    simulationSetup_
        = std::make_unique<SimulationSetup>(context_.settings(), console_->simulationLink(), programFolder());
    simulationScreen_ = std::make_unique<TFrmSimulation>(context_, *simulationSetup_);
    QObject::connect(&console_->simulation(), &SimulationReplay::progressChanged, simulationScreen_.get(),
        &TFrmSimulation::showProgress);
}

// The service pane keeps the configured number of lines ("Max. Memo Lines").
void TintorProgram::applyServicePaneLimit()
{
    Settings settings = context_.settings();
    headService_->protocol().setServiceLimit(settings.maxmemo());
}

// The configuration screen and its settings object, loaded from the data database.
void TintorProgram::createConfiguration()
{
    configuration_ = std::make_unique<ConfigurationScreen>(
        context_, frameDialogs_, dataModule_ ? dataModule_->db() : QSqlDatabase());
    frameDialogs_.configuration = configuration_.get();
    // The OPC page shows the press link as the press output reports it.
    TFrmSettings &screen = configuration_->screen();
    QObject::connect(&press_, &PressSender::linkStateChanged, &screen, &TFrmSettings::showPressLink);
    QObject::connect(&press_, &PressSender::errorTextChanged, &screen, &TFrmSettings::showPressError);
    screen.showPressLink(press_.connectedShown());
    screen.showPressError(press_.errorText());
    linkConfiguration();
}

// Once the configuration exists its effects reach the press output and the heads, and its buttons
// open the screens that are there; once the console exists too, each save of the configuration
// reaches the console, and the console opens the configuration for a head to assign.
void TintorProgram::linkConfiguration()
{
    if (!configuration_)
        return;
    if (console_)
        configOpeners_.statistics = [this] { console_->openLogScreen(); };
    if (serviceScreen_)
        configOpeners_.advanced = [this] { serviceScreen_->open(); };
    configOpeners_.serialTest = [this] { testSerialPress(); };
    if (controlScreen_)
        configOpeners_.control = [this] { controlScreen_->open(); };
    if (simulationScreen_)
        configOpeners_.simulation = [this] {
            simulationScreen_->setFill(console_->simulationFillSteps(), frameDialogs_.progress);
            simulationScreen_->open();
        };
    configuration_->screen().setOpeners(&configOpeners_);
    if (headService_ && !configEffects_) {
        configEffects_ = std::make_unique<ProgramConfigEffects>(context_, press_, serial_, *headService_);
        // Saving with the press connected takes the press-control parameters and curves afresh.
        configEffects_->startPressControl = [this] {
            if (!pressControl_)
                return;
            pressControl_->applySettings(context_.settings());
            pressControl_->LoadCurves(dataModule_ ? dataModule_->db() : QSqlDatabase());
        };
        configuration_->effects().setOthers(configEffects_.get());
        TFrmSettings *screen = &configuration_->screen();
        QObject::connect(
            &headService_->identification(), &HeadIdentificationOnLink::serialsSeen, screen, [screen] {
                if (screen->isVisible())
                    screen->refreshHeadLocation();
            });
    }
    if (headService_ && !paneLimitLinked_) {
        paneLimitLinked_ = true;
        QObject::connect(&configuration_->model(), &ConfigModel::valuesApplied, headService_.get(),
            [this] { applyServicePaneLimit(); });
    }
    if (!console_)
        return;
    if (configEffects_)
        configEffects_->attachConsole(console_.get());
    configOpener_ = std::make_unique<ProgramConfigurationOpener>(context_, *configuration_, frameDialogs_);
    console_->attachConfiguration(configOpener_.get());
    configuration_->model().setConsole(&console_->settingsLink());
    QObject::connect(&configuration_->model(), &ConfigModel::valuesApplied, console_.get(),
        [this] { console_->applySettings(); });
}

// The serial channel follows the saved settings; it answers "CONNECT" with the heads the engine
// sees, and its port opens at the start when the channel is active.
void TintorProgram::startSerialPress()
{
    serial_.setOptions(serialPressOptionsFrom(lampSettings_));
    serial_.setConnectedHeads([this] {
        std::array<bool, 4> heads {};
        for (size_t h = 0; h < heads.size(); ++h)
            heads[h] = measurements_.heads[h].present;
        return heads;
    });
    press_.setSerialQueue(&serial_);
    QObject::connect(&serial_, &SerialPressOutput::logLine,
        [this](const QString &text) { context_.logs.writeErrlog(text); });
    serial_.connectSerial();
}

// The ink control on the console's job: the press's values from the serial channel, the engine's
// tick after production readings, and its window, opened by the configuration's "Control".
void TintorProgram::createPressControl()
{
    inkPeers_ = std::make_unique<ConsoleInkPeers>(*console_);
    pressControl_ = std::make_unique<PressControl>(*inkPeers_, systemWallClock());
    PressControl &control = *pressControl_;
    control.applySettings(lampSettings_);
    control.failed = [this](int message, const QString &detail) { pressControlFailed(message, detail); };
    control.invalid = [this] { context_.dialogs.error(context_.message(251)); };
    control.logLine = [this](const QString &line) { context_.logs.writeErrlog(line); };
    QObject::connect(&serial_, &SerialPressOutput::pressValue, &control, &PressControl::reportPressValue);
    measurements_.setInkControl(&control);
    const QSqlDatabase db = dataModule_ ? dataModule_->db() : QSqlDatabase();
    if (measurements_.pressConnected)
        control.LoadCurves(db);
    serial_.clearSendList();
    controlScreen_ = std::make_unique<TFrmControl>(control, serial_, context_.settingsStore, db, [this] {
        const Settings settings = context_.settings();
        ControlScreenOptions options;
        options.densitiesOnly = settings.densonly();
        options.serialActive = settings.printCon() == Settings::PressChannel::Serial;
        options.quantityControl = { settings.checkanilox(), settings.checkcylinder(), settings.checkvisc() };
        return options;
    });
}

// The curves of Params cannot be read or written: no press records and no ink control for the
// rest of the run.
void TintorProgram::pressControlFailed(int message, const QString &detail)
{
    measurements_.pressConnected = false;
    const QString text = context_.message(message);
    context_.logs.writeErrlog(
        detail.isEmpty() ? text : text + QStringLiteral(" (") + detail + QLatin1Char(')'));
    context_.dialogs.error(text);
}

// "Test" on the serial page, with the port and speed the page shows.
void TintorProgram::testSerialPress()
{
    SerialPressOptions options = serialPressOptionsFrom(context_.settings());
    if (configuration_) {
        const ConfigModel &model = configuration_->model();
        options.printSystemConnected = model.pressSystemConnected();
        options.serialActive = model.serialActive();
        options.device = serialPressDevice(context_.settings(), model.serialPort());
        options.baud = SerialBaudRates[static_cast<size_t>(qBound(0, model.serialBaud(), 5))];
    }
    if (options.device != serial_.options().device || options.baud != serial_.options().baud)
        serial_.disconnectSerial();
    serial_.setOptions(options);
    if (serial_.test() == SerialPressOutput::TestResult::NotOpen)
        context_.dialogs.error(context_.message(219));
}

void TintorProgram::shutdownStep(ShutdownSequence::Step step)
{
    using Step = ShutdownSequence::Step;
    if (step == Step::StopTimers) {
        headLinkDisplay_.stop();
        sendTimer_.stop();
        serialRetryTimer_.stop();
        lampAlarmTimer_.stop();
        if (headService_) {
            headService_->link().ConnTimer().stop();
            headService_->link().ComTimer().stop();
            headService_->protocol().TimerHeadsCheck().stop();
        }
    } else if (step == Step::CloseHeadLink) {
        serial_.disconnectSerial();
        QCoreApplication::processEvents();
        if (headService_)
            headService_->link().Disconnect();
        QCoreApplication::processEvents();
    }
}

// TINTOR_STARTUP_REPORT prints how long the start took until the main window was shown.
void TintorProgram::showMainWindow()
{
    if (!mainScreen_)
        return;
    mainScreen_->show();
    mainScreen_->raise();
    mainScreen_->activateWindow();
    if (!startReported_ && qEnvironmentVariableIsSet("TINTOR_STARTUP_REPORT")) {
        startReported_ = true;
        QCoreApplication::processEvents();
        QTextStream(stdout) << "main window shown after " << sinceStart_.elapsed() << " ms\n";
    }
}

void TintorProgram::closeMainScreen()
{
    if (mainScreen_)
        mainScreen_->close();
}

// TINTOR_QUIT_AFTER (seconds) closes the program by itself (demo runs): whatever waits for the
// operator (a message box, the main window) is closed until the program has ended.
void TintorProgram::startQuitTimer()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("TINTOR_QUIT_AFTER", &ok);
    if (!ok || seconds < 0)
        return;
    QObject::connect(&quitTimer_, &QTimer::timeout, [this] {
        quitTimer_.setInterval(200);
        closeStep();
    });
    quitTimer_.start(seconds * 1000);
}

// A termination signal or the desktop's log-out: the run ends as by "Exit" (the records written,
// the job row ended, the tables closed), then the program ends. The first step runs at once: the
// session manager waits for its request only while it is being handled.
void TintorProgram::endOnRequest()
{
    if (endTimer_.isActive())
        return;
    endTimer_.start(200);
    closeStep();
}

// Closes whatever waits for the operator (a message box), then the main screen, until the program
// has ended.
void TintorProgram::closeStep()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        modal->close();
    else if (mainScreen_ && !std::exchange(mainScreenClosed_, true))
        mainScreen_->close();
    else
        QCoreApplication::quit();
}

} // namespace tintor
