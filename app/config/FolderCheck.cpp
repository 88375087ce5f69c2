#include "FolderCheck.h"

#include <QFileInfo>
#include <QTemporaryFile>

namespace tintor
{

FolderProblem FolderCheck::check(const QString &folder) const
{
    if (folder.trimmed().isEmpty())
        return FolderProblem::None;
    // "name/" of a file is reported as missing by the file system; the file is what is meant.
    QString path = folder.trimmed();
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QFileInfo info(path);
    if (!info.exists())
        return FolderProblem::Missing;
    if (!info.isDir())
        return FolderProblem::IsFile;
    // Creating a file is the only sure test: permissions say nothing for root or a read-only mount.
    QTemporaryFile probe(info.absoluteFilePath() + QStringLiteral("/.tintor-write-test-XXXXXX"));
    if (!probe.open())
        return FolderProblem::NotWritable;
    return FolderProblem::None;
}

int FolderCheck::message(FolderProblem problem)
{
    switch (problem) {
    case FolderProblem::Missing:
        return 107;
    case FolderProblem::NotWritable:
        return 108;
    case FolderProblem::IsFile:
        return 109;
    case FolderProblem::None:
        break;
    }
    return 0;
}

} // namespace tintor
