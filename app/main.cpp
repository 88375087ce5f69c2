// Tintor, the operator application.
#include "CommonDialogScreens.h"
#include "ConfigurationScreen.h"
#include "ConsoleAssembly.h"
#include "FrameDialogs.h"
#include "HeadLinkStatusLine.h"
#include "HeadPortSettings.h"
#include "HeadService.h"
#include "LampDriver.h"
#include "LampOptions.h"
#include "LampTimer.h"
#include "LocalPipeTransport.h"
#include "LoginSettings.h"
#include "MeasurementModel.h"
#include "PressClock.h"
#include "PressPipeName.h"
#include "PressSender.h"
#include "ProgramServices.h"
#include "ScreenDialogs.h"
#include "Settings.h"
#include "ShutdownSequence.h"
#include "SigTowerLibrary.h"
#include "StartupSequence.h"
#include "SystemCommands.h"
#include "TFrmMain.h"
#include "TTinDataDm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTextStream>
#include <QTimer>
#include <memory>

using namespace tintor;

namespace
{

// Service options: "--set Name=Value" writes a program setting before the start, "--default
// Name=Value" only when the setting is missing (technicians and the demo prepare a machine so).
bool applySettingOptions(Settings settings, const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const bool set = arguments[i] == QLatin1String("--set");
        const bool byDefault = arguments[i] == QLatin1String("--default");
        if (!set && !byDefault)
            continue;
        if (i + 1 >= arguments.size() || !arguments[i + 1].contains(QLatin1Char('='))) {
            QTextStream(stderr) << "usage: Tintor [--set Name=Value]... [--default Name=Value]...\n";
            return false;
        }
        const QString assignment = arguments[++i];
        const QString name = assignment.section(QLatin1Char('='), 0, 0);
        const QString value = assignment.section(QLatin1Char('='), 1);
        if (byDefault && settings.contains(name))
            continue;
        if (name.compare(QLatin1String("Servicepass"), Qt::CaseInsensitive) == 0) {
            QTextStream(stderr) << "the service password is set with --service-password\n";
            return false;
        }
        if (!settings.setText(name, value)) {
            QTextStream(stderr) << "cannot write " << name << '\n';
            return false;
        }
    }
    return true;
}

// "--service-password": reads the new service password from the first line of standard input
// and stores its hash; the program then ends.
int setServicePassword(Settings settings)
{
    QTextStream in(stdin);
    const QString password = in.readLine();
    if (password.isEmpty()) {
        QTextStream(stderr) << "no password given on standard input\n";
        return 2;
    }
    if (!loginsettings::setServicePassword(settings, password)) {
        QTextStream(stderr) << "the service password could not be stored\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tintor"));
    QApplication::setApplicationVersion(QStringLiteral(TINTOR_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);
    // The program-wide objects: settings store, process flags, language texts, operator dialogs
    // and logs; everything made below gets them through this context.
    ProgramServices services;
    const ProgramContext &context = services.context();
    if (!applySettingOptions(context.settings(), QCoreApplication::arguments()))
        return 2;
    if (QCoreApplication::arguments().contains(QStringLiteral("--service-password")))
        return setServicePassword(context.settings());

    // The operator console: "--run-template NAME" starts ready with a new job made from NAME.
    QString runTemplate;
    {
        const QStringList arguments = QCoreApplication::arguments();
        const qsizetype at = arguments.indexOf(QStringLiteral("--run-template"));
        if (at >= 0) {
            if (at + 1 >= arguments.size() || arguments[at + 1].startsWith(QLatin1String("--"))) {
                QTextStream(stderr) << "usage: Tintor --run-template NAME\n";
                return 2;
            }
            runTemplate = arguments[at + 1];
        }
    }
    std::unique_ptr<ConsoleAssembly> console;

    QElapsedTimer sinceStart;
    sinceStart.start();
    // Failures before the information box and the language exist are shown once they do.
    services.dialogs().holdMessages();
    // The common dialogs, filled in as each is created; the operator dialogs show through them.
    FrameDialogs frameDialogs;
    ScreenDialogs screenDialogs(frameDialogs);
    services.dialogs().attach(&screenDialogs);
    ProcessSystemCommands commands(context.settingsStore);
    ShutdownSequence shutdown(context, commands);

    // The screens and the data module live as long as this function; each is created at its
    // place in the start and handed to those that need it.
    std::unique_ptr<TTinDataDm> dataModule;
    std::unique_ptr<TFrmMain> mainScreen;
    auto commonDialogs = std::make_unique<CommonDialogScreens>(context, frameDialogs);
    StartupSequence::Services startServices;
    startServices.programDialogs = &services.dialogs();
    StartupSequence startup(context, frameDialogs, startServices);
    commonDialogs->registerWith(startup);
    // The signal lamp starts at the end of the main screen's creation; without the library or a
    // tower it stays silent. TINTOR_SIGTOWER_LIBRARY names another library file.
    const Settings lampSettings = context.settings();
    SettingsLampOptions lampOptions(lampSettings);
    QtLampTimer lampAlarmTimer;
    SigTowerLibrary lampLibrary(SigTowerLibrary::fileNameFromEnvironment());
    LampDriver lamp(lampLibrary, lampOptions, lampAlarmTimer);
    // The press output: result records and keep-alives over the OPC server's pipe
    // (TINTOR_OPC_PIPE names another pipe).
    SteadyPressClock pressClock;
    LocalPipeTransport pressPipe(pressPipeName(), pressClock);
    PressSender press(pressPipe, pressClock);
    press.setOptions(pressOptionsFrom(lampSettings));
    // The configuration screen and its settings object, loaded from the data database.
    std::unique_ptr<ConfigurationScreen> configuration;
    // Once both the console and the configuration exist, each save of the configuration reaches
    // the console.
    const auto linkConfiguration = [&] {
        if (!console || !configuration)
            return;
        configuration->model().setConsole(&console->settingsLink());
        QObject::connect(&configuration->model(), &ConfigModel::valuesApplied, console.get(),
            [&console] { console->applySettings(); });
    };
    startup.registerScreen(QStringLiteral("TFrmMain"), [&] {
        mainScreen = std::make_unique<TFrmMain>(context, frameDialogs, shutdown);
        mainScreen->setSplash(startup.splash());
        lamp.start();
    });
    startup.registerScreen(QStringLiteral("TTinDataDm"), [&] {
        dataModule = std::make_unique<TTinDataDm>(context);
        // A missing database has its own sequence when the main screen is first shown; any other
        // failure (a table not created or not upgraded, an unusable data folder) goes to the
        // error box, once the box and the language exist.
        if (!dataModule->create() && !context.flags.databaseMissing)
            context.dialogs.error(dataModule->lastError());
    });

    // The head link belongs to the service screen's place in the start: created once, its
    // backend from the settings (or TINTOR_HEAD_DEVICE), then ConnTimer searches for the device
    // and ComTimer polls it. The main screen shows its state, refreshed twice a second.
    MeasurementModel measurements;
    std::unique_ptr<HeadService> headService;
    std::unique_ptr<HeadLinkStatusLine> headMonitor;
    QTimer headLinkDisplay;
    startup.registerScreen(QStringLiteral("TFrmService"), [&] {
        const Settings settings = context.settings();
        measurements.headCount = settings.mkcount();
        headService = std::make_unique<HeadService>(measurements);
        headService->applySettings(HeadPortSettings::load(settings));
        headMonitor = std::make_unique<HeadLinkStatusLine>(*headService);
        headService->start();
        if (mainScreen) {
            console = std::make_unique<ConsoleAssembly>(context, *headService, measurements,
                dataModule ? dataModule->db() : QSqlDatabase(), *mainScreen,
                ConsoleSurroundings { lamp, press, dataModule.get() });
            linkConfiguration();
            if (!runTemplate.isEmpty())
                console->runTemplateWhenShown(runTemplate);
        }
        const auto show = [&] {
            if (mainScreen && headMonitor)
                mainScreen->showHeadLink(headMonitor->text(measurements.headCount));
        };
        QObject::connect(&headLinkDisplay, &QTimer::timeout, show);
        headLinkDisplay.start(500);
        show();
    });
    shutdown.add(ShutdownSequence::Step::StopTimers, [&] {
        headLinkDisplay.stop();
        lampAlarmTimer.stop();
        if (headService) {
            headService->link().ConnTimer().stop();
            headService->link().ComTimer().stop();
            headService->protocol().TimerHeadsCheck().stop();
        }
    });
    shutdown.add(ShutdownSequence::Step::CloseHeadLink, [&] {
        QCoreApplication::processEvents();
        if (headService)
            headService->link().Disconnect();
        QCoreApplication::processEvents();
    });
    startup.registerScreen(QStringLiteral("TFrmSettings"), [&] {
        configuration = std::make_unique<ConfigurationScreen>(
            context, frameDialogs, dataModule ? dataModule->db() : QSqlDatabase());
        frameDialogs.configuration = configuration.get();
        linkConfiguration();
    });
    // TINTOR_STARTUP_REPORT prints how long the start took until the main window was shown.
    bool reported = false;
    startup.setShowMainWindow([&mainScreen, &sinceStart, &reported] {
        if (!mainScreen)
            return;
        mainScreen->show();
        mainScreen->raise();
        mainScreen->activateWindow();
        if (!reported && qEnvironmentVariableIsSet("TINTOR_STARTUP_REPORT")) {
            reported = true;
            QCoreApplication::processEvents();
            QTextStream(stdout) << "main window shown after " << sinceStart.elapsed() << " ms\n";
        }
    });
    startup.setCloseMainScreen([&mainScreen] {
        if (mainScreen)
            mainScreen->close();
    });
    shutdown.setHideMainScreen([&mainScreen] {
        if (mainScreen)
            mainScreen->hide();
    });
    shutdown.setReleaseInstance([&startup] { startup.instance().release(); });

    // TINTOR_QUIT_AFTER (seconds) closes the program by itself (demo runs).
    bool quitAfterOk = false;
    const int quitAfter = qEnvironmentVariableIntValue("TINTOR_QUIT_AFTER", &quitAfterOk);
    QTimer quitTimer;
    if (quitAfterOk && quitAfter >= 0) {
        // Closes whatever waits for the operator (a message box, the main window) until the
        // program has ended.
        QObject::connect(&quitTimer, &QTimer::timeout, [&quitTimer, &mainScreen] {
            quitTimer.setInterval(200);
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
            else if (mainScreen && mainScreen->isVisible())
                mainScreen->close();
            else
                QCoreApplication::quit();
        });
        quitTimer.start(quitAfter * 1000);
    }

    const int code = startup.exec();
    if (configuration)
        configuration->model().setConsole(nullptr);
    console.reset();
    // The screens end first, then the data module and the head link; from here on messages go to
    // the warning output.
    services.dialogs().attach(nullptr);
    mainScreen.reset();
    commonDialogs.reset();
    frameDialogs.configuration = nullptr;
    configuration.reset();
    dataModule.reset();
    headMonitor.reset();
    headService.reset();
    return code;
}
