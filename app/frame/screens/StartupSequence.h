#pragma once

#include "FrameDialogs.h"
#include "ProgramContext.h"
#include "SingleInstance.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace tintor
{

class DisplayMetrics;
class ProgramDialogs;
class SystemCommands;
class TfrmSplash;

// The program's entry sequence: single instance, splash, screens in their fixed order, preview
// registration, printer check, language, display checks, first-start configuration, then the
// message loop. Screens are registered by class name; they are created in the fixed order
// whatever the order of registration, and names not registered (yet) are skipped.
class StartupSequence
{
public:
    struct Services {
        const DisplayMetrics *display = nullptr;
        // Printer names of the printing system (default: QPrinterInfo).
        std::function<QStringList()> printers;
        // The language database (default: the database module's "dbLang").
        std::function<QSqlDatabase()> languageDatabase;
        // Modal login of the first-start configuration (default: the login window).
        std::function<bool()> login;
        // The program's dialogs, whose messages held early in the start are shown once the
        // language is applied (none: nothing is held).
        ProgramDialogs *programDialogs = nullptr;
        QString instanceName = QStringLiteral("Tintor");
    };

    StartupSequence(const ProgramContext &context, const FrameDialogs &dialogs, Services services);
    ~StartupSequence();

    static const QStringList &screenOrder();
    static const QStringList &reportScreenOrder();

    void registerScreen(const QString &className, std::function<void()> create);
    void registerReportScreen(const QString &className, std::function<void()> create);
    void setPreviewRegistration(std::function<void()> registerPreview)
    {
        preview_ = std::move(registerPreview);
    }
    // Shows and raises the main window: when the message loop starts, and when a second start
    // asks for it.
    void setShowMainWindow(std::function<void()> show) { showMain_ = std::move(show); }
    // Closes the main screen (its close handler runs the shutdown sequence).
    void setCloseMainScreen(std::function<void()> close) { closeMain_ = std::move(close); }

    enum class Outcome { SecondInstance, Ended, RunLoop };
    // Steps 1 to 10 without entering the loop.
    Outcome start();
    // start(), then the message loop when it is due; returns the exit code.
    int exec();

    // True when no printer was listed and the PDF printer stands in for it.
    bool usingPdfPrinter() const { return pdfPrinter_; }
    SingleInstance &instance() { return *instance_; }
    // The splash window, made at step 3 (null before).
    TfrmSplash *splash() const { return splash_.get(); }
    QStringList createdScreens() const { return created_; }

private:
    void createScreens();
    void checkPrinter();
    void applyLanguage();
    bool checkDisplay();
    void firstStartConfiguration();
    void registerProgram();

    ProgramContext context_;
    const FrameDialogs &dialogs_;
    Services services_;
    std::unique_ptr<TfrmSplash> splash_;
    std::unique_ptr<SingleInstance> instance_;
    QHash<QString, std::function<void()>> screens_;
    QHash<QString, std::function<void()>> reportScreens_;
    std::function<void()> preview_;
    std::function<void()> showMain_;
    std::function<void()> closeMain_;
    QStringList created_;
    bool pdfPrinter_ = false;
    bool mainWindowDue_ = false; // the main window's turn has come (the message loop starts)
};

} // namespace tintor
