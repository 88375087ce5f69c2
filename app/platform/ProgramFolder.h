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

} // namespace tintor
