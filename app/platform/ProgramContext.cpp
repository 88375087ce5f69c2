/*
 * Thin helpers on the context: a language lookup, and failure reports that go to both the error
 * log and the operator dialogs.
 */
#include "ProgramContext.h"

#include "LanguageTexts.h"
#include "OperatorDialogs.h"
#include "ProgramLogs.h"

namespace tintor
{

QString ProgramContext::message(int number) const
{
    return texts.message(number);
}

void ProgramContext::reportError(const QString &text) const
{
    logs.writeErrlog(text);
    dialogs.error(text);
}

void ProgramContext::reportFailure(int number, const QString &detail) const
{
    const QString text = message(number);
    // Example: message "Cannot save" with detail "disk full" is logged as "Cannot save (disk
    // full)", while the dialog shows only "Cannot save".
    logs.writeErrlog(detail.isEmpty() ? text : text + QStringLiteral(" (") + detail + QLatin1Char(')'));
    dialogs.error(text);
}

} // namespace tintor
