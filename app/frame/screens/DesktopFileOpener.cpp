/*
 * Starts an executable file detached, with the arguments and its own folder as working directory.
 * Anything else goes to the desktop's default handler, and the arguments are dropped.
 */
#include "DesktopFileOpener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace tintor
{

bool DesktopFileOpener::open(const QString &file, const QStringList &arguments)
{
    const QFileInfo info(file);
    if (info.isFile() && info.isExecutable())
        return QProcess::startDetached(info.absoluteFilePath(), arguments, info.absolutePath());
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

} // namespace tintor
