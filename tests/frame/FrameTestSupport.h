#pragma once

#include "FrameDialogs.h"
#include "ShutdownSequence.h"
#include "SingleInstance.h"
#include "StartupScreens.h"
#include "SystemCommands.h"
#include "TestSupport.h"
#include "tests/common/TestContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>

namespace tintor::test
{

// Restarting, powering off and starting the tool program never happen in a test.
class NoSystemCommands final : public SystemCommands
{
public:
    bool restart() override { return false; }
    bool powerOff() override { return false; }
    bool startProgram(const QString &, const QString &) override { return false; }
};

// An instance lock of its own for each test, in the temporary folder; nothing is written until
// it is acquired.
inline QString uniqueInstanceName()
{
    return QStringLiteral("TintorTest-") + QUuid::createUuid().toString(QUuid::Id128);
}

// What a screen needs around it in a test: a fresh context, the common dialogs (none until the
// test makes one) and a shutdown sequence that never restarts or powers off.
struct ScreenParts {
    TestContext ctx;
    FrameDialogs dialogs;
    NoSystemCommands commands;
    SingleInstance instance { uniqueInstanceName(), nullptr, QDir::tempPath() };
    ShutdownSequence shutdown { ctx, commands, instance };
};

// The program's screens for a start in a test: each step runs what the test gave for it (steps
// without an entry make nothing), and the main window's show and close run theirs.
class ScreensByStep final : public StartupScreens
{
public:
    void createScreen(StartupStep step) override
    {
        if (const auto found = screens.constFind(step); found != screens.constEnd())
            (*found)();
    }
    void createReportScreen(ReportScreen screen) override
    {
        if (const auto found = reportScreens.constFind(screen); found != reportScreens.constEnd())
            (*found)();
    }
    void registerPreview() override
    {
        if (preview)
            preview();
    }
    void showMainWindow() override
    {
        if (showMain)
            showMain();
    }
    void closeMainScreen() override
    {
        if (closeMain)
            closeMain();
    }

    QMap<StartupStep, std::function<void()>> screens;
    QMap<ReportScreen, std::function<void()>> reportScreens;
    std::function<void()> preview;
    std::function<void()> showMain;
    std::function<void()> closeMain;
};

// An in-memory language database with the built-in tables.
QSqlDatabase languageDatabase(const QString &connection);

} // namespace tintor::test
