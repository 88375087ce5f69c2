#pragma once

#include "FileRegistryStore.h"
#include "LanguageTexts.h"
#include "LoginSession.h"
#include "ProcessFlags.h"
#include "ProgramContext.h"
#include "ProgramLogs.h"
#include "RecordingDialogs.h"

#include <QStringList>

namespace tintor::test
{

// A fresh program context for one test: the settings store in the test's program folder (or the
// store given), its own flags and language texts, dialogs that record (questions are answered No
// unless the test says otherwise) and the logs. Passes wherever a ProgramContext is expected.
class TestContext
{
public:
    TestContext()
        : context { fileStore, flags, texts, dialogs, logs, login }
    {
    }
    explicit TestContext(RegistryStore &store)
        : context { store, flags, texts, dialogs, logs, login }
    {
    }
    TestContext(const TestContext &) = delete;
    TestContext &operator=(const TestContext &) = delete;

    operator const ProgramContext &() const { return context; }
    Settings settings() const { return context.settings(); }

    FileRegistryStore fileStore;
    ProcessFlags flags;
    LanguageTexts texts;
    RecordingDialogs dialogs { false };
    ProgramLogs logs { dialogs };
    LoginSession login;
    ProgramContext context;
};

} // namespace tintor::test
