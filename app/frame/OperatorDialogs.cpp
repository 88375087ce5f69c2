/*
 * Keeps a pointer to the installed dialogs, falling back to a static set that writes each text to
 * qWarning and answers every question with No.
 */
#include "OperatorDialogs.h"

#include "ProgramLogs.h"

#include <QDebug>

namespace tintor
{

namespace
{

class WarningDialogs final : public OperatorDialogs
{
public:
    void information(const QString &text) override { qWarning().noquote() << text; }
    void error(const QString &text) override { qWarning().noquote() << text; }
    bool confirm(const QString &text) override
    {
        qWarning().noquote() << text;
        return false;
    }
};

WarningDialogs fallbackDialogs;
OperatorDialogs *installed = nullptr;

} // namespace

OperatorDialogs &Dialogs()
{
    // A null pointer means nothing is installed, so the fallback serves.
    return installed ? *installed : fallbackDialogs;
}

void SetDialogs(OperatorDialogs *dialogs)
{
    installed = dialogs;
}

void ReportError(const QString &text)
{
    writeErrlog(text);
    Dialogs().error(text);
}

} // namespace tintor
