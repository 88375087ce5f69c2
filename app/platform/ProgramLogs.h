#pragma once

#include "TLog.h"

namespace tintor
{

// Line limit of the program's two logs.
inline constexpr int kProgramLogLineLimit = 10000;

// The error log ("Errlog.txt") and the connection log ("Connlog.txt") in logFolder(), with
// rotation at kProgramLogLineLimit. Created and opened on first use (the main screen does so
// when it is created) and again when the program folder changed; freed by freeProgramLogs()
// at shutdown. Every failure entry of the program goes to Errlog().
TLog &Errlog();
TLog &Connlog();
void freeProgramLogs();

// Appends to the error log.
void writeErrlog(const QString &text);

} // namespace tintor
