#include "ProgramLogs.h"

#include "ProgramFolder.h"

#include <memory>

namespace tintor
{

namespace
{

struct ProgramLog {
    std::unique_ptr<TLog> log;
    QString folder;
};

ProgramLog errlog;
ProgramLog connlog;

TLog &ensure(ProgramLog &slot, const QString &name)
{
    const QString folder = logFolder();
    if (!slot.log || slot.folder != folder) {
        slot.log = std::make_unique<TLog>(name);
        slot.folder = folder;
        slot.log->setRotation(kProgramLogLineLimit);
        slot.log->open();
    }
    return *slot.log;
}

} // namespace

TLog &Errlog()
{
    return ensure(errlog, QStringLiteral("Errlog"));
}

TLog &Connlog()
{
    return ensure(connlog, QStringLiteral("Connlog"));
}

void freeProgramLogs()
{
    errlog = {};
    connlog = {};
}

void writeErrlog(const QString &text)
{
    Errlog().add(text);
}

} // namespace tintor
