#include "MemoLabels.h"

#include "ProgramFolder.h"

#include <QSettings>

namespace tintor
{

QString MemoLabels::defaultPath()
{
    return programFolder() + QStringLiteral("Label.ini");
}

MemoLabels MemoLabels::load(const QString &filePath)
{
    MemoLabels labels;
    QSettings ini(filePath, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Label"));
    for (int i = 0; i < 5; ++i) {
        labels.caption[static_cast<std::size_t>(i)]
            = ini.value(QStringLiteral("Label%1").arg(i + 1)).toString();
        labels.shown[static_cast<std::size_t>(i)]
            = ini.value(QStringLiteral("OnLabel%1").arg(i + 1), QStringLiteral("N")).toString()
            == QLatin1String("S");
    }
    return labels;
}

bool MemoLabels::save(const QString &filePath) const
{
    QSettings ini(filePath, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Label"));
    for (int i = 0; i < 5; ++i) {
        ini.setValue(QStringLiteral("Label%1").arg(i + 1), caption[static_cast<std::size_t>(i)]);
        ini.setValue(QStringLiteral("OnLabel%1").arg(i + 1),
            shown[static_cast<std::size_t>(i)] ? QStringLiteral("S") : QStringLiteral("N"));
    }
    ini.endGroup();
    ini.sync();
    return ini.status() == QSettings::NoError;
}

} // namespace tintor
