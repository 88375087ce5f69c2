#include "MemoLabels.h"

#include "GeneralRoutines.h"
#include "ProgramFolder.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <optional>

namespace tintor
{

namespace
{

// "Label.ini" is a plain Windows INI file: sections and key names are not case-sensitive and a
// value is the rest of its line (commas, semicolons and '#' included), so it is read and written
// here by those rules rather than by QSettings, which splits such values into lists.

const QLatin1String kSection("Label");

struct IniFile {
    QStringList lines;
    QString newline = QStringLiteral("\r\n");
    bool readable = true;
};

IniFile readIni(const QString &path)
{
    IniFile ini;
    QFile file(path);
    if (!file.exists())
        return ini;
    if (!file.open(QIODevice::ReadOnly)) {
        ini.readable = false;
        return ini;
    }
    const QString text = decodeFileText(file.readAll());
    if (!text.contains(QLatin1String("\r\n")) && text.contains(QLatin1Char('\n')))
        ini.newline = QStringLiteral("\n");
    ini.lines = text.split(QLatin1Char('\n'));
    if (!ini.lines.isEmpty() && ini.lines.last().isEmpty())
        ini.lines.removeLast();
    for (QString &line : ini.lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return ini;
}

// Name of the section a line opens, or a null string.
QString sectionName(const QString &line)
{
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return {};
}

bool isKeyLine(const QString &line, const QString &key, QString *value = nullptr)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0 || line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
        return false;
    if (value) {
        QString v = line.mid(eq + 1).trimmed();
        if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
            v = v.mid(1, v.size() - 2);
        *value = v;
    }
    return true;
}

// Lines [begin, end) of the section's body; begin == -1 when the section is missing.
std::pair<qsizetype, qsizetype> sectionBody(const QStringList &lines)
{
    qsizetype begin = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString name = sectionName(lines[i]);
        if (name.isNull())
            continue;
        if (begin >= 0)
            return { begin, i };
        if (name.compare(kSection, Qt::CaseInsensitive) == 0)
            begin = i + 1;
    }
    return { begin, lines.size() };
}

std::optional<QString> readValue(const IniFile &ini, const QString &key)
{
    const auto [begin, end] = sectionBody(ini.lines);
    if (begin < 0)
        return std::nullopt;
    QString value;
    for (qsizetype i = begin; i < end; ++i)
        if (isKeyLine(ini.lines[i], key, &value))
            return value;
    return std::nullopt;
}

void setValue(IniFile &ini, const QString &key, const QString &value)
{
    auto [begin, end] = sectionBody(ini.lines);
    if (begin < 0) {
        ini.lines << QLatin1Char('[') + kSection + QLatin1Char(']');
        begin = end = ini.lines.size();
    }
    const QString line = key + QLatin1Char('=') + value;
    for (qsizetype i = begin; i < end; ++i) {
        if (isKeyLine(ini.lines[i], key)) {
            ini.lines[i] = line;
            return;
        }
    }
    // After the section's last non-empty line, so a blank line before the next section stays.
    qsizetype at = end;
    while (at > begin && ini.lines[at - 1].trimmed().isEmpty())
        --at;
    ini.lines.insert(at, line);
}

} // namespace

QString MemoLabels::defaultPath()
{
    return programFolder() + QStringLiteral("Label.ini");
}

MemoLabels MemoLabels::load(const QString &filePath)
{
    MemoLabels labels;
    const IniFile ini = readIni(filePath);
    for (int i = 0; i < 5; ++i) {
        const auto n = static_cast<std::size_t>(i);
        labels.caption[n] = readValue(ini, QStringLiteral("Label%1").arg(i + 1)).value_or(QString());
        labels.shown[n] = readValue(ini, QStringLiteral("OnLabel%1").arg(i + 1)).value_or(QStringLiteral("N"))
            == QLatin1String("S");
    }
    return labels;
}

bool MemoLabels::save(const QString &filePath) const
{
    if (!isOwnFilePlace(filePath))
        return false; // never written through a link to some other file
    IniFile ini = readIni(filePath);
    if (!ini.readable)
        return false; // replacing it would lose what else the file holds
    for (int i = 0; i < 5; ++i) {
        const auto n = static_cast<std::size_t>(i);
        // A value is one line of the file.
        QString text = caption[n];
        text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        setValue(ini, QStringLiteral("Label%1").arg(i + 1), text);
        setValue(ini, QStringLiteral("OnLabel%1").arg(i + 1),
            shown[n] ? QStringLiteral("S") : QStringLiteral("N"));
    }
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write((ini.lines.join(ini.newline) + ini.newline).toUtf8());
    return file.commit();
}

} // namespace tintor
