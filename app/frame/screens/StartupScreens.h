#pragma once

#include <QStringList>

namespace tintor
{

// The steps of the start that make the program's screens and modules, in their fixed order: the
// main screen first (before the database module exists), the head link at the service screen's
// place, the configuration after it.
enum class StartupStep {
    MainScreen,
    Login,
    DataModule,
    InformationBox,
    Keyboard,
    HeadService,
    Configuration,
    ConfirmationBox,
    ProgressWindow,
};

// The report engine's screens, made after the printer check in this order.
enum class ReportScreen { Settings, Events, Measurements, Statistics, Alarms };

// The program's screens and modules as the start makes them, and its main window.
class StartupScreens
{
public:
    virtual ~StartupScreens() = default;
    // Makes the screen or module of that step at its place in the start.
    virtual void createScreen(StartupStep step) = 0;
    // Makes a report screen; a failure throws, and the reports are then off. None by default.
    virtual void createReportScreen(ReportScreen screen) { Q_UNUSED(screen) }
    // Registers the report engine's preview, after every screen. None by default.
    virtual void registerPreview() { }
    // Shows and raises the main window: when the message loop starts, and when a second start
    // asks for it.
    virtual void showMainWindow() = 0;
    // Closes the main screen; its close handler runs the shutdown sequence.
    virtual void closeMainScreen() = 0;
};

// The printers the printing system lists.
class PrinterList
{
public:
    virtual ~PrinterList() = default;
    virtual QStringList printerNames() const = 0;
};

} // namespace tintor
