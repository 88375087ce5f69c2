#pragma once

#include "TLog.h"

#include <memory>

namespace tintor
{

class OperatorDialogs;

// Line limit of the program's two logs.
inline constexpr int kProgramLogLineLimit = 10000;

// The error log ("Errlog.txt") and the connection log ("Connlog.txt") in logFolder(), with
// rotation at kProgramLogLineLimit. Each is created and opened on first use (the main screen does
// so when it is created) and again when the program folder changed; free() lets both go at
// shutdown. Every failure entry of the program goes to errlog().
class ProgramLogs
{
public:
    explicit ProgramLogs(OperatorDialogs &dialogs);
    ~ProgramLogs();

    TLog &errlog();
    TLog &connlog();
    void free();

    // Appends to the error log.
    void writeErrlog(const QString &text) { errlog().add(text); }

private:
    struct Slot {
        std::unique_ptr<TLog> log;
        QString folder;
    };
    TLog &ensure(Slot &slot, const QString &name);

    OperatorDialogs &dialogs_;
    Slot errlog_;
    Slot connlog_;
};

} // namespace tintor
