/*
 * Builds the program's folder paths from TINTOR_HOME or the home folder, and checks what stands at
 * a path before the program writes there. Every folder path ends in '/' through
 * withTrailingSeparator, so callers append file names directly. isOwnFilePlace and placeTaken use
 * lstat, so links are seen rather than followed.
 */
#include "ProgramFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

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

bool isOwnFilePlace(const QString &path, QString *reason)
{
    struct stat st {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        // ENOTDIR also counts as free: part of the parent path is not a folder, so the later
        // create fails and reports it.
        if (errno == ENOENT || errno == ENOTDIR)
            return true; // nothing stands there: creating it then reports its own failure
        if (reason)
            *reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Only a regular file passes; reason is written only when the place is refused.
    if (S_ISREG(st.st_mode))
        return true;
    if (reason)
        *reason = S_ISLNK(st.st_mode) ? QStringLiteral("it is a symbolic link")
            : S_ISDIR(st.st_mode)     ? QStringLiteral("it is a folder")
                                      : QStringLiteral("it is not a regular file");
    return false;
}

bool placeTaken(const QString &path)
{
    struct stat st {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool restrictToOwner(const QString &path)
{
    // Sets exactly owner read and write, so every other permission bit, execute included, is
    // removed.
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace tintor
