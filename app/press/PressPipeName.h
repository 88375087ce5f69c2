#pragma once

#include <QString>

namespace tintor
{

// Name of the OPC server's pipe: the environment variable TINTOR_OPC_PIPE when it is set and not
// empty, otherwise "TintorOPCPipe". A name without '/' is a socket in the pipe folder, which
// only this program's user can write (see PipeSocketPlace.h); TintorOPCServer takes the same.
QString pressPipeName();

} // namespace tintor
