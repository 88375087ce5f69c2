#pragma once

#include <QString>

namespace tintor
{

// The program folder holds Data/, Meas/, Strip/, LOG/, Language/ and the small text files.
// It is $TINTOR_HOME when set, otherwise ~/.local/share/tintor. Every folder returned here
// ends with a '/' separator, like the stored path settings.
QString programFolder();

// Folder of the settings store files: <program folder>config/.
QString configFolder();

// Folder of the log files: <program folder>LOG/.
QString logFolder();

// Appends a '/' when the path does not end with one (an empty path stays empty).
QString withTrailingSeparator(const QString &path);

// Whether the program may write a file it names itself (settings, logs, tables, service log):
// the name is free or holds a regular file. A symbolic link (even a dangling one), a folder or a
// device is never written through; reason (when given) then says what stands there.
bool isOwnFilePlace(const QString &path, QString *reason = nullptr);

// Whether something (a file, a link, even a dangling one) stands at the path.
bool placeTaken(const QString &path);

// Makes a file readable and writable by its owner only (settings, tables and their copies).
bool restrictToOwner(const QString &path);

} // namespace tintor
