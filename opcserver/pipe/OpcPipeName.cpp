/*
 * Forwards pipe name and socket path lookups to the shared tintor pipe helpers.
 */
#include "OpcPipeName.h"

#include "PipeSocketPlace.h"

namespace opcserver
{

QString opcPipeName()
{
    return tintor::pipeNameFromEnvironment();
}

QString opcPipeSocketPath(const QString &name)
{
    return tintor::pipeSocketPath(name);
}

} // namespace opcserver
