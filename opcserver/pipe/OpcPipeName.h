#pragma once

#include <QString>

namespace opcserver
{

// Name of the pipe this server creates: the environment variable TINTOR_OPC_PIPE when it is set
// and not empty, otherwise "TintorOPCPipe" (Tintor takes the same). A name without '/' is a
// socket in the pipe folder that only this user can write (see PipeSocketPlace.h).
QString opcPipeName();

// File system path of the socket for a pipe name.
QString opcPipeSocketPath(const QString &name);

} // namespace opcserver
