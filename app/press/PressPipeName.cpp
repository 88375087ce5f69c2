/*
 * Returns the OPC server's pipe name as the environment lookup gives it.
 */
#include "PressPipeName.h"

#include "PipeSocketPlace.h"

namespace tintor
{

QString pressPipeName()
{
    return pipeNameFromEnvironment();
}

} // namespace tintor
