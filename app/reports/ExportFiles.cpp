/*
 * Builds the paths of a job's export files and writes each file in one step. The job name and code
 * pass through SafeFileNamePart before they become file names, and JobExportPaths records whether
 * that changed anything. WriteExportFile first asks ExportFolderProblem about the target folder,
 * so a failure names the folder and gives a readable reason.
 */
#include "ExportFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace tintor
{

QString SafeFileNamePart(const QString &text)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        out += (c.unicode() < 0x20 || c.unicode() == 0x7F || forbidden.contains(c)) ? QLatin1Char('_') : c;
    qsizetype start = 0;
    // Leading and trailing spaces and dots are replaced, not removed, so the length stays that of
    // the input: " a.b. " becomes "_a.b__".
    while (start < out.size() && (out.at(start) == QLatin1Char(' ') || out.at(start) == QLatin1Char('.')))
        out[start++] = QLatin1Char('_');
    qsizetype end = out.size() - 1;
    // Stops at start, so a name made only of spaces and dots, already replaced by the first loop,
    // is not walked twice.
    while (end >= start && (out.at(end) == QLatin1Char(' ') || out.at(end) == QLatin1Char('.')))
        out[end--] = QLatin1Char('_');
    return out;
}

ExportPaths JobExportPaths(const QString &measFolder, const QString &jobName, const QString &jobCode)
{
    ExportPaths paths;
    // cleanPath drops a trailing separator, so the folder is joined to the subfolder with exactly
    // one slash.
    const QString base = QDir::cleanPath(measFolder);
    paths.csvFolder = base + QStringLiteral("/CSV");
    paths.pdfFolder = base + QStringLiteral("/PDF");
    const QString name = SafeFileNamePart(jobName);
    const QString code = SafeFileNamePart(jobCode);
    // Compared with the raw inputs, so any replaced character sets the flag that the export
    // reports.
    paths.renamed = name != jobName || code != jobCode;
    paths.csvFile = paths.csvFolder + QLatin1Char('/') + code + QStringLiteral(".csv");
    const QString stem = paths.pdfFolder + QLatin1Char('/') + name + QLatin1Char('_') + code;
    paths.pdfFile = stem + QStringLiteral(".pdf");
    paths.jsonFile = stem + QStringLiteral(".json");
    return paths;
}

QString ExportFolderProblem(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.exists())
        return QStringLiteral("the folder does not exist");
    if (!info.isDir())
        return QStringLiteral("it is not a folder");
    if (!info.isWritable())
        return QStringLiteral("the folder is read-only");
    return {};
}

bool WriteExportFile(const QString &path, const QByteArray &content, QString *message)
{
    // Every failure goes through fail, which fills message only when it is not null and always
    // returns false.
    const QString folder = QFileInfo(path).absolutePath();
    const auto fail = [&](const QString &reason) {
        if (message)
            *message = QStringLiteral("Cannot write %1 into the folder %2: %3.")
                           .arg(QFileInfo(path).fileName(), QDir::toNativeSeparators(folder), reason);
        return false;
    };
    const QString problem = ExportFolderProblem(folder);
    if (!problem.isEmpty())
        return fail(problem);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so an existing
    // file stays whole if any earlier step fails.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.error() == QFileDevice::PermissionsError ? QStringLiteral("the folder is read-only")
                                                                  : file.errorString());
    // A short write is cancelled, which discards the temporary file before the failure is
    // reported.
    if (file.write(content) != content.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(QStringLiteral("the disk is full or failed (%1)").arg(reason));
    }
    if (!file.commit())
        return fail(QStringLiteral("the disk is full or failed (%1)").arg(file.errorString()));
    return true;
}

} // namespace tintor
