#pragma once

#include "Settings.h"

#include <QString>
#include <QStringList>

namespace tintor
{

// Restarting the program, powering the PC off and starting the operator's tool program, behind an
// interface so tests never do any of them.
class SystemCommands
{
public:
    virtual ~SystemCommands() = default;
    // Starts the program's own executable again (no parameters); true when it started.
    virtual bool restart() = 0;
    // Runs the power-off command; true when it started.
    virtual bool powerOff() = 0;
    // Starts a program without parameters in the given folder; true when it started.
    virtual bool startProgram(const QString &program, const QString &folder) = 0;
};

// The real commands. The power-off command is the setting `Poweroffcmd` (default
// "systemctl poweroff"), split into program and arguments and run without a shell.
class ProcessSystemCommands final : public SystemCommands
{
public:
    explicit ProcessSystemCommands(RegistryStore &settingsStore)
        : settingsStore_(settingsStore)
    {
    }
    bool restart() override;
    bool powerOff() override;
    bool startProgram(const QString &program, const QString &folder) override;

    static QString powerOffCommand(const Settings &settings);
    // Starts a command line without a shell; false for an empty or unknown program.
    static bool startDetached(const QString &commandLine);

private:
    RegistryStore &settingsStore_;
};

} // namespace tintor
