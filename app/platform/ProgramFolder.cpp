#include "ProgramFolder.h"

#include <QDir>

namespace tintor
{

QString withTrailingSeparator(const QString &path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

QString programFolder()
{
    const QString home = qEnvironmentVariable("TINTOR_HOME");
    if (!home.isEmpty())
        return withTrailingSeparator(QDir::cleanPath(home));
    return withTrailingSeparator(QDir::homePath() + QStringLiteral("/.local/share/tintor"));
}

QString configFolder()
{
    return programFolder() + QStringLiteral("config/");
}

QString logFolder()
{
    return programFolder() + QStringLiteral("LOG/");
}

} // namespace tintor
