#pragma once

#include "OperatorDialogs.h"

#include <QStringList>

namespace tintor::test
{

// Records what would be shown to the operator; confirmations get a fixed answer.
class RecordingDialogs final : public OperatorDialogs
{
public:
    explicit RecordingDialogs(bool answer = true)
        : answer(answer)
    {
    }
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

} // namespace tintor::test
