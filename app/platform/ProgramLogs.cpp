/*
 * Keeps the two program logs in slots that are rebuilt lazily. A slot is rebuilt whenever the log
 * folder differs from the one its log was opened in.
 */
#include "ProgramLogs.h"

#include "ProgramFolder.h"

namespace tintor
{

ProgramLogs::ProgramLogs(OperatorDialogs &dialogs)
    : dialogs_(dialogs)
{
}

ProgramLogs::~ProgramLogs() = default;

TLog &ProgramLogs::ensure(Slot &slot, const QString &name)
{
    const QString folder = logFolder();
    // Comparing folders catches a changed program folder between calls. Replacing the unique_ptr
    // destroys the old log before the new one is used.
    if (!slot.log || slot.folder != folder) {
        slot.log = std::make_unique<TLog>(name, dialogs_);
        slot.folder = folder;
        slot.log->setRotation(kProgramLogLineLimit);
        slot.log->open();
    }
    return *slot.log;
}

TLog &ProgramLogs::errlog()
{
    return ensure(errlog_, QStringLiteral("Errlog"));
}

TLog &ProgramLogs::connlog()
{
    return ensure(connlog_, QStringLiteral("Connlog"));
}

void ProgramLogs::free()
{
    // Resetting the slots destroys both logs; a later errlog() or connlog() creates and opens them
    // again.
    errlog_ = {};
    connlog_ = {};
}

} // namespace tintor
