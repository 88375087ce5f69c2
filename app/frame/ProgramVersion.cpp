#include "ProgramVersion.h"

namespace tintor
{

namespace
{
// The build number is not part of the project version; releases are built with 0.
constexpr int versionBuild = 0;
} // namespace

QString ProgramVersion(int form)
{
    switch (form) {
    case 3:
        return QStringLiteral("%1.%2.%3")
            .arg(TINTOR_VERSION_MAJOR)
            .arg(TINTOR_VERSION_MINOR)
            .arg(TINTOR_VERSION_PATCH);
    case 4:
        return QStringLiteral("%1.%2.%3.%4")
            .arg(TINTOR_VERSION_MAJOR)
            .arg(TINTOR_VERSION_MINOR)
            .arg(TINTOR_VERSION_PATCH)
            .arg(versionBuild);
    default:
        return QStringLiteral("%1.%2").arg(TINTOR_VERSION_MAJOR).arg(TINTOR_VERSION_MINOR);
    }
}

} // namespace tintor
