#pragma once

#include <QString>

namespace tintor
{

// How logic classes talk to the operator: the information box in its styles and the
// confirmation box. The screens install the real dialogs; tests install a recorder.
class OperatorDialogs
{
public:
    virtual ~OperatorDialogs() = default;
    // Information style, modal.
    virtual void information(const QString &text) = 0;
    // Error style, modal (also used for warnings).
    virtual void error(const QString &text) = 0;
    // Yes/No question, modal; true for Yes.
    virtual bool confirm(const QString &text) = 0;
};

// The dialogs in use; never null (the default writes to qWarning and answers No).
OperatorDialogs &Dialogs();
// Installs dialogs (not owned); nullptr restores the default.
void SetDialogs(OperatorDialogs *dialogs);

// The standard way to report a caught failure: write it to the error log and show it in the
// information box, error style, modally.
void ReportError(const QString &text);

} // namespace tintor
