/*
 * Appends each service line to a log file named by the status bar's table-path text, opening and
 * closing the file for every line. When the next line would pass the size limit, the file is moved
 * to numbered archives first.
 */
#include "ServiceLog.h"

#include "ProgramFolder.h"
#include "ServiceStatusBar.h"

#include <QDir>
#include <QFile>

namespace tintor
{

ServiceLog::ServiceLog(ServiceStatusBar &status)
    : status_(status)
    , folder_(programFolder())
{
}

QString ServiceLog::path()
{
    if (status_.text(ServiceStatusBar::TablePath).isEmpty())
        status_.setText(ServiceStatusBar::TablePath, QStringLiteral("Default"));
    const QString name = status_.text(ServiceStatusBar::TablePath) + QStringLiteral(".log");
    return QDir::isAbsolutePath(name) ? name : QDir(folder_).filePath(name);
}

void ServiceLog::write(std::string_view line)
{
    const QString file = path();
    if (!isOwnFilePlace(file))
        return;
    QFile log(file);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    // A file that is still empty is never archived, so a line longer than the limit still lands in
    // a fresh file.
    if (log.size() > 0 && log.size() + static_cast<qint64>(line.size()) + 1 > limit_) {
        log.close();
        archive(file);
        if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
    }
    log.write(line.data(), static_cast<qint64>(line.size()));
    log.write("\n", 1);
}

void ServiceLog::archive(const QString &path)
{
    QString base = path;
    if (base.endsWith(QLatin1String(".log")))
        base.chop(4);
    const auto archived
        = [&base](int k) { return base + QStringLiteral("_old") + QString::number(k) + QStringLiteral(".log"); };
    // The oldest archive is removed first, then the lower numbers shift up by one, and the live
    // file becomes _old1.
    QFile::remove(archived(Archives));
    for (int k = Archives - 1; k >= 1; --k)
        if (placeTaken(archived(k)))
            QFile::rename(archived(k), archived(k + 1));
    QFile::rename(path, archived(1));
}

} // namespace tintor
