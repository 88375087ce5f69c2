#pragma once

#include <QString>
#include <QStringList>

namespace tintor
{

// The program's screens and modules as the start makes them, and its main window.
class StartupScreens
{
public:
    virtual ~StartupScreens() = default;
    // Makes the screen or module of that class name at its place in the start; false when the
    // program has none by that name (yet).
    virtual bool createScreen(const QString &className) = 0;
    // Makes a report screen of that class name; a failure throws, and the reports are then off.
    // None by default.
    virtual void createReportScreen(const QString &className) { Q_UNUSED(className) }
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
