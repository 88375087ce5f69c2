/*
 * Carries out the system commands with QProcess. Each command is started detached, so it outlives
 * this process, and only whether it started is reported, not how it ended.
 */
#include "SystemCommands.h"

#include "Settings.h"

#include <QCoreApplication>
#include <QProcess>

namespace tintor
{

QString ProcessSystemCommands::powerOffCommand(const Settings &settings)
{
    const QString stored = settings.text(QStringLiteral("Poweroffcmd")).trimmed();
    // A blank or whitespace-only setting falls back to the systemctl command.
    return stored.isEmpty() ? QStringLiteral("systemctl poweroff") : stored;
}

bool ProcessSystemCommands::startDetached(const QString &commandLine)
{
    // splitCommand honours quotes, so "\"my tool\" -x" gives the program my tool and one argument;
    // no shell expands anything.
    QStringList parts = QProcess::splitCommand(commandLine);
    if (parts.isEmpty())
        return false;
    const QString program = parts.takeFirst();
    return QProcess::startDetached(program, parts);
}

bool ProcessSystemCommands::restart()
{
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
}

bool ProcessSystemCommands::powerOff()
{
    // The setting is read at each call, so a changed command takes effect without a restart.
    return startDetached(powerOffCommand(Settings(settingsStore_)));
}

bool ProcessSystemCommands::startProgram(const QString &program, const QString &folder)
{
    return QProcess::startDetached(program, {}, folder);
}

} // namespace tintor
