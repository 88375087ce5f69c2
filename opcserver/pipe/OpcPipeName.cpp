#include "OpcPipeName.h"

#include <QDir>

namespace opcserver
{

QString opcPipeName()
{
    const QString name = qEnvironmentVariable("TINTOR_OPC_PIPE");
    return name.isEmpty() ? QStringLiteral("TintorOPCPipe") : name;
}

QString opcPipeSocketPath(const QString &name)
{
    if (name.startsWith(QLatin1Char('/')))
        return name;
    return QDir::tempPath() + QLatin1Char('/') + name;
}

} // namespace opcserver
