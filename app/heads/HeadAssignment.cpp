/*
 * Loads and saves the four position-to-serial entries of an INI file through QSettings, and finds
 * the position that holds a given serial.
 */
#include "HeadAssignment.h"

#include "ProgramFolder.h"

#include <QSettings>

namespace tintor
{

namespace
{

QString key(int position)
{
    // Position 2 gives "Settings/Head2", which QSettings stores as key Head2 in section
    // [Settings].
    return QStringLiteral("Settings/Head%1").arg(position);
}

} // namespace

QString HeadAssignment::defaultPath()
{
    return programFolder() + QStringLiteral("heads.ini");
}

HeadAssignment HeadAssignment::LoadHeadAssignment(const QString &path)
{
    HeadAssignment a;
    QSettings ini(path, QSettings::IniFormat);
    for (int p = 0; p < HeadPositions; ++p)
        a.serial[p] = ini.value(key(p), QStringLiteral("-1")).toString();
    return a;
}

bool HeadAssignment::SaveHeadAssignment(const QString &path) const
{
    QSettings ini(path, QSettings::IniFormat);
    for (int p = 0; p < HeadPositions; ++p)
        ini.setValue(key(p), serial[p]);
    // sync writes the file now, so status reports the outcome of this write.
    ini.sync();
    return ini.status() == QSettings::NoError;
}

int HeadAssignment::positionOf(const QString &serialText) const
{
    const QString wanted = serialText.trimmed();
    for (int p = 0; p < HeadPositions; ++p)
        if (serial[p].trimmed() == wanted)
            return p;
    return -1;
}

} // namespace tintor
