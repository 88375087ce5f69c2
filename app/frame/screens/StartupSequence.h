#pragma once

#include "ProgramContext.h"
#include "StartupScreens.h"
#include "WheelToArrowFilter.h"

#include <QString>
#include <memory>
#include <span>

namespace tintor
{

class ConfigurationAccess;
class DisplayMetrics;
class ProgramDialogs;
class SingleInstance;
class SystemCommands;
class TfrmSplash;

// The program's entry sequence: single instance, splash, screens in their fixed order, preview
// registration, printer check, language, display checks, first-start configuration, then the
// message loop. The screens are made step by step in the fixed order of StartupStep.
class StartupSequence
{
public:
    // What the machine offers; each has the program's default when left empty.
    struct Services {
        // The screen (default: the primary screen).
        const DisplayMetrics *display = nullptr;
        // The printing system's printers (default: those the system lists).
        const PrinterList *printers = nullptr;
        // The language database's connection, opened by the database module.
        QString languageConnection = QStringLiteral("dbLang");
        // The program's dialogs, whose messages held early in the start are shown once the
        // language is applied (none: nothing is held).
        ProgramDialogs *programDialogs = nullptr;
    };

    // access: the login and configuration of the first start; instance: the program's
    // single-instance lock, taken at the first step and given up at the end.
    StartupSequence(const ProgramContext &context, const ConfigurationAccess &access,
        SingleInstance &instance, StartupScreens &screens, Services services);
    ~StartupSequence();

    static std::span<const StartupStep> screenOrder();
    static std::span<const ReportScreen> reportScreenOrder();

    enum class Outcome { SecondInstance, Ended, RunLoop };
    // Steps 1 to 10 without entering the loop.
    Outcome start();
    // start(), then the message loop when it is due; returns the exit code.
    int exec();

    // True when no printer was listed and the PDF printer stands in for it.
    bool usingPdfPrinter() const { return pdfPrinter_; }
    // The splash window, made at step 3 (null before).
    TfrmSplash *splash() const { return splash_.get(); }
    // The filter that turns the wheel into arrow keys over the grids, installed on the
    // application before the message loop; screens register their windows and grids with it.
    WheelToArrowFilter &wheelToArrowFilter() { return wheelFilter_; }

private:
    void createScreens();
    void checkPrinter();
    void applyLanguage();
    bool checkDisplay();
    void firstStartConfiguration();
    void registerProgram();

    ProgramContext context_;
    const ConfigurationAccess &access_;
    SingleInstance &instance_;
    StartupScreens &screens_;
    Services services_;
    WheelToArrowFilter wheelFilter_;
    std::unique_ptr<TfrmSplash> splash_;
    bool pdfPrinter_ = false;
    bool mainWindowDue_ = false; // the main window's turn has come (the message loop starts)
};

} // namespace tintor
