#include "TLog.h"

#include "GeneralRoutines.h"
#include "OperatorDialogs.h"
#include "ProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace tintor
{

namespace
{

QByteArray joined(const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines) {
        out += line.toUtf8();
        out += '\n';
    }
    return out;
}

QString timeFormatWithoutZone(const QLocale &locale)
{
    QString format = locale.timeFormat(QLocale::LongFormat);
    static const QRegularExpression zone(QStringLiteral("\\s*t+"));
    format.remove(zone);
    return format.trimmed();
}

} // namespace

TLog::TLog(const QString &logName, OperatorDialogs &dialogs, const WallClock &clock, const QString &folder)
    : path_(
        (folder.isEmpty() ? logFolder() : withTrailingSeparator(folder)) + logName + QStringLiteral(".txt"))
    , dialogs_(dialogs)
    , clock_(clock)
{
}

void TLog::setRotation(int lineLimit)
{
    rotation_ = true;
    lineLimit_ = lineLimit;
}

QString TLog::stamp(const QDateTime &when) const
{
    return locale_.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale_.toString(when.time(), timeFormatWithoutZone(locale_));
}

bool TLog::open()
{
    if (!isOwnFilePlace(path_)) {
        // never written through a link: the entries of this run are not kept
        unreadable_ = true;
        lines_.clear();
        linesOnDisk_ = 0;
        dialogs_.error(QStringLiteral("Could not open ") + path_ + QStringLiteral("!"));
        return false;
    }
    if (!QFileInfo::exists(path_)) {
        QFile file(path_);
        if (!file.open(QIODevice::WriteOnly)) {
            dialogs_.error(QStringLiteral("Could not create ") + path_ + QStringLiteral("!"));
            return false;
        }
    }
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        // The file's content is unknown: new entries are appended to it, never written over it.
        unreadable_ = true;
        lines_.clear();
        linesOnDisk_ = 0;
        dialogs_.error(QStringLiteral("Could not open ") + path_ + QStringLiteral("!"));
        return false;
    }
    unreadable_ = false;
    const QByteArray bytes = file.readAll();
    const QString content = decodeFileText(bytes);
    lines_.clear();
    if (!content.isEmpty()) {
        lines_ = content.split(QLatin1Char('\n'));
        if (lines_.last().isEmpty())
            lines_.removeLast();
        for (QString &line : lines_)
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
    }
    // Files with CR LF endings or in the Windows code page are rewritten whole on the next save.
    linesOnDisk_ = content.contains(QLatin1Char('\r')) || content.toUtf8() != bytes ? -1 : lines_.size();
    return true;
}

bool TLog::add(const QString &text)
{
    QString entry = text;
    // One entry is one line of the file.
    entry.replace(QLatin1String("\r\n"), QLatin1String(" "));
    entry.replace(QLatin1Char('\n'), QLatin1Char(' '));
    entry.replace(QLatin1Char('\r'), QLatin1Char(' '));
    lines_.append(QString::number(lines_.size() + 1) + QLatin1Char('\t') + stamp(clock_.now())
        + QLatin1Char('\t') + entry);
    const bool saved = save();
    if (rotation_ && !unreadable_ && lines_.size() > 2 * static_cast<qsizetype>(lineLimit_))
        archive(lineLimit_);
    return saved;
}

QString TLog::nextArchivePath() const
{
    QString base = path_;
    if (base.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
        base.chop(4);
    for (int k = 1;; ++k) {
        const QString candidate = base + QStringLiteral("_old") + QString::number(k) + QStringLiteral(".txt");
        if (!placeTaken(candidate))
            return candidate;
    }
}

void TLog::renumber(QStringList &lines)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString &line = lines[i];
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // A line without a TAB (edited by hand) gets its number and a TAB in front, so later
        // renumbering replaces the number instead of stacking digits onto the text.
        line = QString::number(i + 1) + (tab >= 0 ? line.mid(tab) : QLatin1Char('\t') + line);
    }
}

bool TLog::archive(int n)
{
    if (unreadable_)
        return false; // rewriting the log would drop the lines that could not be read
    const qsizetype count = std::min<qsizetype>(std::max(n, 0), lines_.size());
    archiveBuffer_ = lines_.mid(0, count);
    const QString archivePath = nextArchivePath();
    renumber(archiveBuffer_);
    const QDateTime now = clock_.now();
    archiveBuffer_.prepend(QString());
    archiveBuffer_.prepend(QStringLiteral("---- created the ") + stamp(now) + QStringLiteral(" ----"));
    const bool archived = writeWhole(archivePath, archiveBuffer_);
    archiveBuffer_.clear();
    if (!archived) {
        // The lines stay in the log rather than being lost with the failed archive.
        dialogs_.error(QStringLiteral("Could not save ") + archivePath + QStringLiteral("!"));
        return false;
    }
    lines_.remove(0, count);
    renumber(lines_);
    linesOnDisk_ = -1;
    return save();
}

bool TLog::writeWhole(const QString &path, const QStringList &lines)
{
    if (!isOwnFilePlace(path))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(joined(lines));
    return file.commit();
}

bool TLog::save()
{
    bool ok = false;
    if (!isOwnFilePlace(path_)) {
        dialogs_.error(QStringLiteral("Could not save ") + path_ + QStringLiteral("!"));
        return false;
    }
    if (linesOnDisk_ >= 0 && linesOnDisk_ < lines_.size()) {
        QFile file(path_);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            const QByteArray tail = joined(lines_.mid(linesOnDisk_));
            ok = file.write(tail) == tail.size() && file.flush();
        }
    } else if (linesOnDisk_ == lines_.size()) {
        ok = true;
    } else {
        ok = writeWhole(path_, lines_);
    }
    if (!ok) {
        if (!unreadable_)
            linesOnDisk_ = -1;
        dialogs_.error(QStringLiteral("Could not save ") + path_ + QStringLiteral("!"));
        return false;
    }
    linesOnDisk_ = lines_.size();
    return true;
}

} // namespace tintor
