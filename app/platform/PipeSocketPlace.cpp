/*
 * Works out the name and path of the local socket shared with the OPC server, and prepares the
 * folder the socket lives in. pipeSocketPath joins pipeSocketFolder and the name only when
 * inPipeSocketFolder finds no '/' in it. preparePipeSocketFolder checks the folder's type, owner
 * and rights, and narrows the rights when needed. pipePeerUser and pipeUserName turn a connected
 * descriptor into a printable user.
 */
#include "PipeSocketPlace.h"

#include "ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tintor
{

QString pipeNameFromEnvironment()
{
    const QString name = qEnvironmentVariable("TINTOR_OPC_PIPE");
    return name.isEmpty() ? QStringLiteral("TintorOPCPipe") : name;
}

QString pipeSocketFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return withTrailingSeparator(QDir::cleanPath(runtime)) + QStringLiteral("tintor/");
    // programFolder() already ends with '/', so this gives <program folder>run/.
    return programFolder() + QStringLiteral("run/");
}

bool inPipeSocketFolder(const QString &name)
{
    return !name.contains(QLatin1Char('/'));
}

QString pipeSocketPath(const QString &name)
{
    return inPipeSocketFolder(name) ? pipeSocketFolder() + name : name;
}

bool preparePipeSocketFolder(const QString &folder, QString *reason)
{
    const auto fail = [&](const QString &text) {
        if (reason)
            *reason = text;
        return false;
    };
    QString path = folder;
    // Trailing slashes are dropped so mkdir, lstat and QFileInfo all see the folder itself:
    // "/tmp/a/" becomes "/tmp/a", while "/" keeps its one character.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QByteArray encoded = QFile::encodeName(path);
    const QString parent = QFileInfo(path).path();
    // Only the parent is made through Qt. The folder itself is made by mkdir so that it starts at
    // 0700, less the umask.
    if (!QDir().mkpath(parent))
        return fail(QStringLiteral("the folder %1 cannot be made").arg(parent));
    // An existing entry (EEXIST) is no error here; the lstat checks below decide whether it may be
    // used.
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST)
        return fail(QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat st {
    };
    // lstat rather than stat, so a symbolic link is seen as a link instead of being followed to
    // its target.
    if (::lstat(encoded.constData(), &st) != 0)
        return fail(QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    if (S_ISLNK(st.st_mode))
        return fail(QStringLiteral("%1 is a symbolic link, not a folder of its own").arg(path));
    if (!S_ISDIR(st.st_mode))
        return fail(QStringLiteral("%1 is a file, not a folder").arg(path));
    if (st.st_uid != ::geteuid())
        return fail(QStringLiteral("the folder %1 belongs to user %2, not to this program's user %3")
                        .arg(path)
                        .arg(st.st_uid)
                        .arg(::geteuid()));
    // Example: mode 0755 & 0077 = 0055, which is non-zero, so the folder is narrowed to 0700; a
    // folder at 0700 passes without a chmod.
    if ((st.st_mode & 0077) != 0 && ::chmod(encoded.constData(), 0700) != 0)
        return fail(QStringLiteral("the folder %1 is open to other users and cannot be closed: %2")
                        .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    return true;
}

qint64 pipePeerUser(int socketDescriptor)
{
    ucred peer {};
    socklen_t length = sizeof peer;
    // When SO_PEERCRED cannot be read, the caller gets -1 as the unknown user.
    if (::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
        return -1;
    return peer.uid;
}

QString pipeUserName(qint64 uid)
{
    struct passwd entry {
    };
    struct passwd *found = nullptr;
    char buffer[1024];
    // getpwuid_r is the reentrant lookup. A negative id, a lookup error (including a buffer too
    // small) or a missing entry all fall back to the bare number.
    if (uid >= 0 && ::getpwuid_r(static_cast<uid_t>(uid), &entry, buffer, sizeof buffer, &found) == 0
        && found)
        return QStringLiteral("%1 (%2)").arg(QString::fromLocal8Bit(found->pw_name)).arg(uid);
    return QString::number(uid);
}

} // namespace tintor
