#pragma once

#include <QString>

namespace opcserver
{

// Name of the pipe this server creates: the environment variable TINTOR_OPC_PIPE when it is set
// and not empty, otherwise "TintorOPCPipe" (Tintor reads the same variable). A name without '/'
// is a socket file in the temporary folder, as local sockets name it.
QString opcPipeName();

// File system path of the socket for a pipe name.
QString opcPipeSocketPath(const QString &name);

} // namespace opcserver
