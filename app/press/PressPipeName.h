#pragma once

#include <QString>

namespace tintor
{

// Name of the OPC server's pipe: the environment variable TINTOR_OPC_PIPE when it is set and not
// empty, otherwise "TintorOPCPipe". A name without '/' is a socket in the temporary folder;
// TintorOPCServer reads the same variable.
QString pressPipeName();

} // namespace tintor
