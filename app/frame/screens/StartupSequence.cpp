#include "StartupSequence.h"

#include "AppTermination.h"
#include "DisplayCheck.h"
#include "LanguageLoader.h"
#include "LanguageTables.h"
#include "LanguageTexts.h"
#include "OperatorDialogs.h"
#include "ProcessFlags.h"
#include "ProgramFolder.h"
#include "ProgramLogs.h"
#include "GeneralRoutines.h"
#include "Settings.h"
#include "TfrmSplash.h"
#include "WheelToArrowFilter.h"

#include <QApplication>
#include <QDir>
#include <QPrinterInfo>
#include <exception>

namespace tintor
{

StartupSequence::StartupSequence(const ProgramContext &context, const FrameDialogs &dialogs, Services services)
    : context_(context)
    , dialogs_(dialogs)
    , services_(std::move(services))
{
    if (!services_.printers)
        services_.printers = [] { return QPrinterInfo::availablePrinterNames(); };
    if (!services_.languageDatabase)
        services_.languageDatabase = [] { return QSqlDatabase::database(QStringLiteral("dbLang"), false); };
    if (!services_.login)
        services_.login = [&dialogs] { return dialogs.showLogin(); };
}

StartupSequence::~StartupSequence() = default;

const QStringList &StartupSequence::screenOrder()
{
    // The main screen's creation runs before the database module exists.
    static const QStringList order {
        QStringLiteral("TFrmMain"),
        QStringLiteral("TFrmPass"),
        QStringLiteral("TTinDataDm"),
        QStringLiteral("TFrmJob"),
        QStringLiteral("TFrmInfo"),
        QStringLiteral("TFrmRecipe"),
        QStringLiteral("TfrmKeyboard"),
        QStringLiteral("TFrmService"),
        QStringLiteral("TFrmSettings"),
        QStringLiteral("TFrmChart"),
        QStringLiteral("TFrmConfirm"),
        QStringLiteral("TFrmSpecChart"),
        QStringLiteral("TFrmStripe"),
        QStringLiteral("TFrmSimulation"),
        QStringLiteral("TFrmFieldInfo"),
        QStringLiteral("TFrmColorSettings"),
        QStringLiteral("TFrmTime"),
        QStringLiteral("TFrmLog"),
        QStringLiteral("TFrmFullScan"),
        QStringLiteral("TFrmFullScanSettings"),
        QStringLiteral("TFrmFullRange"),
        QStringLiteral("TFrmProgress"),
        QStringLiteral("TFrmControl"),
        QStringLiteral("TFrmStripSettings"),
    };
    return order;
}

const QStringList &StartupSequence::reportScreenOrder()
{
    static const QStringList order { QStringLiteral("TReportSettings"), QStringLiteral("TReportEvents"),
        QStringLiteral("TReportMeas"), QStringLiteral("TReportStatistics"), QStringLiteral("TReportAlarms") };
    return order;
}

void StartupSequence::registerScreen(const QString &className, std::function<void()> create)
{
    screens_.insert(className, std::move(create));
}

void StartupSequence::registerReportScreen(const QString &className, std::function<void()> create)
{
    reportScreens_.insert(className, std::move(create));
}

void StartupSequence::registerProgram()
{
    // The program key records where and which version runs; the log folder is created beside it
    // (a folder that cannot be created is reported to the operator).
    ::tintor::registerProgram(QStringLiteral("Tintor"), context_.settingsStore);
    programSubfolder(
        QStringLiteral("LOG"), QStringLiteral("Tintor"), context_.settingsStore, context_.dialogs, context_.texts);
}

StartupSequence::Outcome StartupSequence::start()
{
    // 1. Single instance.
    instance_ = std::make_unique<SingleInstance>(services_.instanceName);
    if (!instance_->acquire())
        return Outcome::SecondInstance;
    QObject::connect(instance_.get(), &SingleInstance::showRequested, [this] {
        if (mainWindowDue_) {
            if (showMain_)
                showMain_();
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
    if (preview_)
        preview_();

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
    WheelToArrowFilter::install();
    mainWindowDue_ = true;
    return Outcome::RunLoop;
}

int StartupSequence::exec()
{
    const Outcome outcome = start();
    int code = 0;
    if (outcome == Outcome::RunLoop && !context_.flags.terminationRequested) {
        // The message loop shows the main window first.
        if (showMain_)
            showMain_();
        code = QApplication::exec();
    }
    // 11.
    if (instance_)
        instance_->release();
    return code;
}

void StartupSequence::createScreens()
{
    for (const QString &name : screenOrder()) {
        const auto found = screens_.constFind(name);
        if (found == screens_.constEnd() || !*found)
            continue;
        (*found)();
        created_.append(name);
    }
}

void StartupSequence::checkPrinter()
{
    context_.flags.reportsDisabled = false;
    // Without a listed printer the PDF printer is the printer, so reports and their export work.
    pdfPrinter_ = services_.printers().isEmpty();
    try {
        for (const QString &name : reportScreenOrder()) {
            const auto found = reportScreens_.constFind(name);
            if (found != reportScreens_.constEnd() && *found)
                (*found)();
        }
    } catch (const std::exception &) {
        context_.flags.reportsDisabled = true;
    } catch (...) {
        context_.flags.reportsDisabled = true;
    }
}

void StartupSequence::applyLanguage()
{
    const int code = context_.settings().language();
    QSqlDatabase db = services_.languageDatabase();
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
    if (services_.login()) {
        dialogs_.showConfiguration();
    } else {
        context_.flags.configurationRequired = false;
        QCoreApplication::processEvents();
        RequestTermination(context_.flags);
    }
    QCoreApplication::processEvents();
    if (closeMain_)
        closeMain_();
}

} // namespace tintor
