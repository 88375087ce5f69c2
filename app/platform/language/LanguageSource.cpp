/*
 * Parses the tab-separated language sources into rows for the tables L1 and L2, and reads the
 * built-in sources from the compiled resources. Both parsers share dataLines, which drops
 * comments, blank lines and a leading header. A bad line is reported with its 1-based line number,
 * and the good lines are still kept. Each good line yields one row per language code, with its
 * texts taken in the order of languageCodes.
 */
#include "LanguageSource.h"

#include <QFile>

// Resources of a static library must be registered by name from outside any namespace.
static void initLanguageResources()
{
    Q_INIT_RESOURCE(lang);
}

namespace tintor
{

namespace
{

QByteArray readResource(const QString &path)
{
    // The static's initialiser runs once, on the first read, so the resources are registered
    // before any file is opened.
    static const bool registered = (initLanguageResources(), true);
    (void)registered;
    QFile file(path);
    // An unreadable resource gives an empty array, which install then reports as an empty source.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Splits the source into data lines: comments, blank lines and the column header are dropped.
QList<std::pair<int, QStringList>> dataLines(const QByteArray &source)
{
    QList<std::pair<int, QStringList>> lines;
    const QString text = QString::fromUtf8(source);
    const QStringList all = text.split(QLatin1Char('\n'));
    bool headerSeen = false;
    for (qsizetype i = 0; i < all.size(); ++i) {
        QString line = all[i];
        // Strips the carriage return of CRLF files so it does not end up in the last field.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Only a '#' in the first column marks a comment.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (!headerSeen) {
            headerSeen = true;
            // The first data line counts as a header only when its first field is not an integer:
            // a line beginning with tag is dropped, while one beginning with 12 is kept as data.
            bool numeric = false;
            line.section(QLatin1Char('\t'), 0, 0).toInt(&numeric);
            if (!numeric)
                continue;
        }
        lines.append({ static_cast<int>(i + 1), line.split(QLatin1Char('\t')) });
    }
    return lines;
}

void addError(QStringList *errors, int line, const QString &what)
{
    if (errors)
        errors->append(QStringLiteral("line %1: %2").arg(line).arg(what));
}

} // namespace

int LanguageCodeFromSetting(const QString &stored)
{
    bool ok = false;
    const int code = stored.trimmed().toInt(&ok);
    // " 4 " gives 4, while "3", "1" or any text give 1.
    if (ok && (code == 2 || code == 4 || code == 5 || code == 6))
        return code;
    return 1;
}

int LanguagePosition(int code)
{
    for (std::size_t i = 0; i < languageCodes.size(); ++i)
        if (languageCodes[i] == code)
            return static_cast<int>(i);
    // 0 is the position of English, the first code.
    return 0;
}

QList<ControlTextRow> LanguageSource::parseControlTexts(const QByteArray &source, QStringList *errors)
{
    QList<ControlTextRow> rows;
    for (const auto &[number, fields] : dataLines(source)) {
        // Tag, type and one text per language make at least seven fields; any more are ignored.
        if (fields.size() < 2 + static_cast<qsizetype>(languageCodes.size())) {
            addError(errors, number, QStringLiteral("expected tag, type and five texts"));
            continue;
        }
        bool tagOk = false, typeOk = false;
        const int tag = fields[0].toInt(&tagOk);
        const int type = fields[1].toInt(&typeOk);
        if (!tagOk || tag == 0 || !typeOk || (type != 1 && type != 2)) {
            addError(errors, number, QStringLiteral("bad tag or type"));
            continue;
        }
        // A line with 12, 1 and five texts gives five rows, all with tag 12 and type 1, for the
        // languages 1, 2, 4, 5 and 6.
        for (std::size_t l = 0; l < languageCodes.size(); ++l)
            rows.append({ tag, type, languageCodes[l], fields[2 + static_cast<qsizetype>(l)] });
    }
    return rows;
}

QList<MessageTextRow> LanguageSource::parseMessages(const QByteArray &source, QStringList *errors)
{
    QList<MessageTextRow> rows;
    for (const auto &[number, fields] : dataLines(source)) {
        if (fields.size() < 1 + static_cast<qsizetype>(languageCodes.size())) {
            addError(errors, number, QStringLiteral("expected number and five texts"));
            continue;
        }
        bool ok = false;
        const int nr = fields[0].toInt(&ok);
        // Message numbers start at 1; 0, negative numbers and text are refused.
        if (!ok || nr < 1) {
            addError(errors, number, QStringLiteral("bad message number"));
            continue;
        }
        for (std::size_t l = 0; l < languageCodes.size(); ++l)
            rows.append({ nr, languageCodes[l], fields[1 + static_cast<qsizetype>(l)] });
    }
    return rows;
}

QByteArray LanguageSource::builtInControlTexts()
{
    return readResource(QStringLiteral(":/tintor/lang/L1.tsv"));
}

QByteArray LanguageSource::builtInMessages()
{
    return readResource(QStringLiteral(":/tintor/lang/L2.tsv"));
}

} // namespace tintor
