#pragma once

#include "FrameDialogs.h"
#include "ShutdownSequence.h"
#include "SystemCommands.h"
#include "tests/common/TestContext.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

namespace tintor::test
{

// Restarting and powering off never happen in a test.
class NoSystemCommands final : public SystemCommands
{
public:
    bool restart() override { return false; }
    bool powerOff() override { return false; }
};

// What a screen needs around it in a test: a fresh context, the common dialogs (none until the
// test makes one) and a shutdown sequence that never restarts or powers off.
struct ScreenParts {
    TestContext ctx;
    FrameDialogs dialogs;
    NoSystemCommands commands;
    ShutdownSequence shutdown { ctx, commands };
};

// Processes events until the condition holds; a generous safety bound keeps a broken test from
// hanging (the outcome is the condition, never the time taken).
inline bool processEventsUntil(const std::function<bool()> &condition)
{
    QDeadlineTimer guard(10000);
    while (!condition() && !guard.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// An in-memory language database with the built-in tables.
QSqlDatabase languageDatabase(const QString &connection);

} // namespace tintor::test
