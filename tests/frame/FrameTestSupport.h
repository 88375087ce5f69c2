#pragma once

#include "OperatorDialogs.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

namespace tintor::test
{

// Records what would be shown to the operator; confirmations get a fixed answer.
class RecordingDialogs final : public OperatorDialogs
{
public:
    RecordingDialogs() { SetDialogs(this); }
    ~RecordingDialogs() override { SetDialogs(nullptr); }
    void information(const QString &text) override { shown.append(QStringLiteral("info: ") + text); }
    void error(const QString &text) override { shown.append(QStringLiteral("error: ") + text); }
    bool confirm(const QString &text) override
    {
        shown.append(QStringLiteral("confirm: ") + text);
        return answer;
    }
    QStringList shown;
    bool answer = true;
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
