#pragma once

#include "FileRegistryStore.h"
#include "LanguageTexts.h"
#include "LoginSession.h"
#include "OperatorDialogs.h"
#include "ProcessFlags.h"
#include "ProgramContext.h"
#include "ProgramLogs.h"

namespace tintor
{

// The program-wide objects of a program run, made once by its entry point: the settings store in
// the program folder, the process flags, the language texts, the operator dialogs (the screens
// attach theirs once they exist), the logs and the current login. context() is what the rest of the program gets.
class ProgramServices
{
public:
    ProgramServices()
        : dialogs_(texts_)
        , logs_(dialogs_)
        , context_ { store_, flags_, texts_, dialogs_, logs_, login_ }
    {
    }
    ProgramServices(const ProgramServices &) = delete;
    ProgramServices &operator=(const ProgramServices &) = delete;

    const ProgramContext &context() const { return context_; }
    ProgramDialogs &dialogs() { return dialogs_; }

private:
    FileRegistryStore store_;
    ProcessFlags flags_;
    LanguageTexts texts_;
    ProgramDialogs dialogs_;
    ProgramLogs logs_;
    LoginSession login_;
    ProgramContext context_;
};

} // namespace tintor
