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

} // namespace tintor
