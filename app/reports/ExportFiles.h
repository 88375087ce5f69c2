#pragma once

#include <QByteArray>
#include <QString>

namespace tintor
{

// A name part of an export file (job name or code) with every character that is not allowed in a
// file name on the systems the files are copied to (\ / : * ? " < > | and control characters)
// replaced by "_"; leading and trailing spaces and dots trimmed the same way. Empty stays empty.
QString SafeFileNamePart(const QString &text);

// The export files of a job below the measurement folder (with or without a trailing separator):
// CSV/<code>.csv, PDF/<name>_<code>.pdf and beside the PDF the report's JSON copy.
struct ExportPaths {
    QString csvFolder;
    QString pdfFolder;
    QString csvFile;
    QString pdfFile;
    QString jsonFile;
    bool renamed = false; // a name part had characters replaced
};
ExportPaths JobExportPaths(const QString &measFolder, const QString &jobName, const QString &jobCode);

// Writes a whole file (through a temporary file, so an interrupted write never leaves half a file).
// On failure returns false and a message that names the folder and the reason: the folder is
// missing, cannot be written, or the disk is full.
bool WriteExportFile(const QString &path, const QByteArray &content, QString *message);

// The reason a folder cannot take a file, or empty when it can (it exists and is writable).
QString ExportFolderProblem(const QString &folder);

} // namespace tintor
