#include "PressPipeName.h"

namespace tintor
{

QString pressPipeName()
{
    const QString name = qEnvironmentVariable("TINTOR_OPC_PIPE");
    return name.isEmpty() ? QStringLiteral("TintorOPCPipe") : name;
}

} // namespace tintor
