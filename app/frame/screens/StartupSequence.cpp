#include "StartupSequence.h"

#include "AppTermination.h"
#include "ConfigurationAccess.h"
#include "DisplayCheck.h"
#include "GeneralRoutines.h"
#include "LanguageLoader.h"
#include "LanguageTables.h"
#include "LanguageTexts.h"
#include "OperatorDialogs.h"
#include "ProcessFlags.h"
#include "ProgramFolder.h"
#include "ProgramLogs.h"
#include "Settings.h"
#include "SingleInstance.h"
#include "TfrmSplash.h"

#include <QApplication>
#include <QDir>
#include <QPrinterInfo>
#include <QSqlDatabase>
#include <exception>

namespace tintor
{

namespace
{

class SystemPrinters final : public PrinterList
{
public:
    QStringList printerNames() const override { return QPrinterInfo::availablePrinterNames(); }
};

} // namespace

StartupSequence::StartupSequence(const ProgramContext &context, const ConfigurationAccess &access,
    SingleInstance &instance, StartupScreens &screens, Services services)
    : context_(context)
    , access_(access)
    , instance_(instance)
    , screens_(screens)
    , services_(std::move(services))
{
    // A member is the connection's context, so it ends with this sequence.
    QObject::connect(&instance_, &SingleInstance::showRequested, &wheelFilter_, [this] {
        if (mainWindowDue_) {
            screens_.showMainWindow();
            return;
        }
        // Before its turn the main window stays hidden: what the operator has in front (a box of
        // the start, or the splash) comes up instead.
        QWidget *current = QApplication::activeModalWidget();
        if (!current && splash_ && splash_->isVisible())
            current = splash_.get();
        if (current) {
            current->show();
            current->raise();
            current->activateWindow();
        }
    });
}

StartupSequence::~StartupSequence() = default;

std::span<const StartupStep> StartupSequence::screenOrder()
{
    static constexpr StartupStep order[] { StartupStep::MainScreen, StartupStep::Login,
        StartupStep::DataModule, StartupStep::InformationBox, StartupStep::Keyboard, StartupStep::HeadService,
        StartupStep::Configuration, StartupStep::ConfirmationBox, StartupStep::ProgressWindow };
    return order;
}

std::span<const ReportScreen> StartupSequence::reportScreenOrder()
{
    static constexpr ReportScreen order[] { ReportScreen::Settings, ReportScreen::Events,
        ReportScreen::Measurements, ReportScreen::Statistics, ReportScreen::Alarms };
    return order;
}

void StartupSequence::registerProgram()
{
    // The program key records where and which version runs; the log folder is created beside it
    // (a folder that cannot be created is reported to the operator).
    ::tintor::registerProgram(QStringLiteral("Tintor"), context_.settingsStore);
    programSubfolder(QStringLiteral("LOG"), QStringLiteral("Tintor"), context_.settingsStore,
        context_.dialogs, context_.texts);
}

StartupSequence::Outcome StartupSequence::start()
{
    // 1. Single instance.
    if (!instance_.acquire())
        return Outcome::SecondInstance;

    // 2. Application title.
    QCoreApplication::setApplicationName(QStringLiteral("Tintor"));
    registerProgram();

    // 3. Splash, painted at once.
    if (!splash_)
        splash_ = std::make_unique<TfrmSplash>();
    splash_->showAs(0);
    QCoreApplication::processEvents();

    // 4.-5. Screens and the report engine's preview.
    createScreens();
    screens_.registerPreview();

    // 6.-8.
    checkPrinter();
    applyLanguage();
    // What went wrong before the information box and the language existed is shown now.
    if (services_.programDialogs)
        for (const QString &text : services_.programDialogs->takeHeldMessages())
            context_.dialogs.error(text);
    if (!checkDisplay())
        return Outcome::Ended;

    // 9. First-start configuration instead of the message loop.
    if (context_.flags.configurationRequired) {
        firstStartConfiguration();
        return Outcome::Ended;
    }
    if (context_.flags.terminationRequested)
        return Outcome::Ended;

    // 10.
    QCoreApplication::processEvents();
    // Installing twice would not filter twice, but keeps the order of filters stable.
    qApp->removeEventFilter(&wheelFilter_);
    qApp->installEventFilter(&wheelFilter_);
    mainWindowDue_ = true;
    return Outcome::RunLoop;
}

int StartupSequence::exec()
{
    const Outcome outcome = start();
    int code = 0;
    if (outcome == Outcome::RunLoop && !context_.flags.terminationRequested) {
        // The message loop shows the main window first.
        screens_.showMainWindow();
        code = QApplication::exec();
    }
    // 11.
    instance_.release();
    return code;
}

void StartupSequence::createScreens()
{
    for (const StartupStep step : screenOrder())
        screens_.createScreen(step);
}

void StartupSequence::checkPrinter()
{
    context_.flags.reportsDisabled = false;
    // Without a listed printer the PDF printer is the printer, so reports and their export work.
    static const SystemPrinters systemPrinters;
    const PrinterList &printers = services_.printers ? *services_.printers : systemPrinters;
    pdfPrinter_ = printers.printerNames().isEmpty();
    try {
        for (const ReportScreen screen : reportScreenOrder())
            screens_.createReportScreen(screen);
    } catch (const std::exception &) {
        context_.flags.reportsDisabled = true;
    } catch (...) {
        context_.flags.reportsDisabled = true;
    }
}

void StartupSequence::applyLanguage()
{
    const int code = context_.settings().language();
    QSqlDatabase db = QSqlDatabase::database(services_.languageConnection, false);
    if (db.isValid() && db.isOpen()) {
        const LanguageTables::Result tables = LanguageTables::installBuiltIn(db);
        if (!tables.ok)
            context_.logs.writeErrlog(QStringLiteral("Language tables not built: ") + tables.error);
    }
    const LanguageLoader::Result result = LanguageLoader::apply(context_.texts, code, db);
    if (result.failure != LanguageLoader::Failure::None) {
        context_.reportError(context_.message(result.messageNumber()));
        RequestTermination(context_.flags);
    }
}

bool StartupSequence::checkDisplay()
{
    static const ScreenDisplayMetrics screenMetrics;
    const DisplayMetrics &metrics = services_.display ? *services_.display : screenMetrics;
    bool continueStart = true;
    for (const DisplayFailure &failure : CheckDisplay(metrics)) {
        if (splash_ && splash_->isVisible())
            splash_->hide();
        context_.logs.writeErrlog(failure.logLine);
        context_.dialogs.error(context_.message(failure.message));
        context_.flags.powerOffAtClose = false;
        context_.flags.configurationRequired = false;
        QCoreApplication::processEvents();
        RequestTermination(context_.flags);
        continueStart = false;
    }
    return continueStart;
}

void StartupSequence::firstStartConfiguration()
{
    if (splash_)
        splash_->hide();
    Settings settings = context_.settings();
    if (settings.number(QStringLiteral("noreport"), 0) != 1)
        settings.setSzText(QStringLiteral("noreport"), QStringLiteral("0"));
    context_.dialogs.information(context_.message(21));
    if (access_.showLogin()) {
        access_.showConfiguration();
    } else {
        context_.flags.configurationRequired = false;
        QCoreApplication::processEvents();
        RequestTermination(context_.flags);
    }
    QCoreApplication::processEvents();
    screens_.closeMainScreen();
}

} // namespace tintor
