#pragma once

#include "Settings.h"

namespace tintor
{

class LanguageTexts;
class OperatorDialogs;
class ProgramLogs;
class RegistryStore;
struct LoginSession;
struct ProcessFlags;

// What any part of the program may need of the program as a whole: the settings store, the
// process flags, the language texts, the operator dialogs, the two logs and the current login. The program makes
// one at its start and hands it to the services and screens it creates; a test makes its own.
struct ProgramContext {
    RegistryStore &settingsStore;
    ProcessFlags &flags;
    LanguageTexts &texts;
    OperatorDialogs &dialogs;
    ProgramLogs &logs;
    LoginSession &login;

    Settings settings() const { return Settings(settingsStore); }
    // Language message `number` in the current language.
    QString message(int number) const;
    // The standard way to report a caught failure: write it to the error log and show it in the
    // information box, error style, modally.
    void reportError(const QString &text) const;
    // A failure with a language message: the message and the detail go to the error log, the
    // message alone to the information box.
    void reportFailure(int number, const QString &detail) const;
};

} // namespace tintor
