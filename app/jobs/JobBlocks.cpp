/*
 * Converts job recipes to and from the line blocks stored in the job tables. toBlob and toText
 * join lines with CR LF after each, fromBlob splits them back, and parseNumber is the strict
 * integer check used when reading. The per-head builders emit one line per patch slot of head h.
 * The shared builders emit all heads in head-major order, and the loader reads lines back at the
 * same positions, so the loop order is part of the stored format. infoAll and applyInfoAll carry
 * the scan positions as one semicolon-separated string.
 */
#include "JobBlocks.h"

#include <cmath>

namespace tintor::JobBlocks
{

QByteArray toBlob(const QStringList &lines)
{
    QByteArray blob;
    for (const QString &line : lines) {
        // {"1","2"} becomes "1\r\n2\r\n", and an empty list becomes an empty blob.
        blob += line.toUtf8();
        blob += "\r\n";
    }
    return blob;
}

QString toText(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}

QStringList fromBlob(const QByteArray &blob)
{
    QStringList lines;
    const QString text = QString::fromUtf8(blob);
    qsizetype start = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        // "1\r\n2\r\n" traces as follows: at i=1 the line "1" is added, the '\n' is skipped and
        // start becomes 3; at i=4 "2" is added and start becomes 6 = n. "a\n\nb" gives "a", "" and
        // "b".
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
        ++i;
    }
    // Text after the last terminator is still a line.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

std::optional<int> parseNumber(const QString &line)
{
    if (line.isEmpty())
        return std::nullopt;
    // A lone "-" is refused. "+5", " 5" and "1.0" fail the digit check below.
    qsizetype i = line.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (i == line.size())
        return std::nullopt;
    for (qsizetype k = i; k < line.size(); ++k)
        if (line.at(k) < QLatin1Char('0') || line.at(k) > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    // toInt catches values that pass the digit check but overflow int, such as "99999999999".
    const int value = line.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

namespace
{

template <typename Get> QStringList perField(const JobRecipe &job, int h, Get get)
{
    QStringList lines;
    lines.reserve(PatchSlots);
    for (int f = 1; f <= PatchSlots; ++f)
        lines.append(QString::number(get(job.field(h, f))));
    return lines;
}

template <typename Get> QStringList allHeads(const JobRecipe &job, Get get)
{
    QStringList lines;
    lines.reserve(SharedLines);
    // Field f of head h lands at line (h - 1) * PatchSlots + f - 1; JobLoader's readShared reads
    // the same positions.
    for (int h = 1; h <= HeadPositions; ++h)
        for (int f = 1; f <= PatchSlots; ++f)
            lines.append(get(job.field(h, f), f));
    return lines;
}

// A line break inside a comment would shift every following line of the block.
QString singleLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

QStringList stripecolor(const JobRecipe &job, int h)
{
    return perField(job, h, [](const JobRecipe::Field &f) { return f.colour; });
}

QStringList sysfield(const JobRecipe &job, int h)
{
    QStringList lines;
    // One line per panel slot of the head, in slot order.
    for (uint8_t slot : job.head(h).panelSlots)
        lines.append(QString::number(slot));
    return lines;
}

QStringList sysref(const JobRecipe &job, int h)
{
    return perField(job, h, [](const JobRecipe::Field &f) { return f.reference; });
}

QStringList syspos(const JobRecipe &job, int h)
{
    return perField(job, h, [](const JobRecipe::Field &f) { return int(f.filter); });
}

QStringList specRef(const JobRecipe &job, int h)
{
    QStringList lines;
    lines.reserve(SpecRefLines);
    const QString zero = QStringLiteral("0");
    for (int f = 1; f <= PatchSlots; ++f) {
        const JobRecipe::SpectralReference &s = job.field(h, f).spectrum;
        for (int j = 0; j < SpectralPoints; ++j) {
            // Each field yields SpectralPoints pairs of wavelength and density times 1000,
            // rounded; a density of 1.52 is written as 1520. Points beyond pointCount are padded
            // with "0" pairs, so every field keeps the same stride.
            if (j < s.pointCount) {
                lines.append(QString::number(s.wavelength[j]));
                lines.append(QString::number(static_cast<long long>(std::nearbyint(s.density[j] * 1000.0))));
            } else {
                lines.append(zero);
                lines.append(zero);
            }
        }
    }
    return lines;
}

QStringList prealarm(const JobRecipe &job)
{
    return allHeads(job, [](const JobRecipe::Field &f, int) { return QString::number(f.prealarm); });
}

QStringList alarm(const JobRecipe &job)
{
    return allHeads(job, [](const JobRecipe::Field &f, int) { return QString::number(f.alarm); });
}

QStringList comment(const JobRecipe &job)
{
    return allHeads(job, [](const JobRecipe::Field &f, int) { return singleLine(f.comment); });
}

QStringList fullField(const JobRecipe &job)
{
    return allHeads(job, [](const JobRecipe::Field &f, int) { return QString::number(f.solidField); });
}

QStringList statisticsGroup(const std::vector<StatisticsRow> &rows, int gridRowCount, int h)
{
    QStringList lines;
    const QString head = QString::number(h);
    const QString bar = QStringLiteral("|");
    for (const StatisticsRow &row : rows) {
        // Cell 0 is trimmed before matching, so " 2" belongs to head 2.
        if (row[0].trimmed() != head)
            continue;
        // The header is added just before the first matching row, so a head with no rows gets an
        // empty list.
        if (lines.isEmpty())
            lines.append(bar + QString::number(gridRowCount) + bar + QString::number(StatisticsCells) + bar);
        QString line;
        for (const QString &cell : row)
            line += bar + singleLine(cell);
        line += bar;
        lines.append(line);
    }
    return lines;
}

QString infoAll(const JobRecipe &job)
{
    // Scan positions 10, 20, 30 and 40 give ";10;20;30;40;".
    QString text = QStringLiteral(";");
    for (const JobRecipe::Head &head : job.heads)
        text += QString::number(head.scanPosition) + QLatin1Char(';');
    return text;
}

void applyInfoAll(const QString &text, JobRecipe &job)
{
    if (text.isEmpty())
        return;
    // ";10;20;30;40;" splits into "", "10", "20", "30", "40" and "", which is 6 parts. ";10;20"
    // gives 3 parts, so head 1 takes 10, and the loop stops at head 2 because no ';' follows "20".
    const QStringList parts = text.split(QLatin1Char(';'));
    // parts[0] is before the first ";", parts[h] between the h-th and (h+1)-th
    for (int h = 1; h <= HeadPositions; ++h) {
        if (h + 1 >= parts.size()) // no (h+1)-th ";"
            break;
        // A non-numeric part leaves that head's position as it was, and later heads are still
        // read.
        if (const std::optional<int> value = parseNumber(parts[h].trimmed()))
            job.head(h).scanPosition = *value;
    }
}

} // namespace tintor::JobBlocks
