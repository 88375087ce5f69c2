/*
 * Turns rows of texts into the bytes of the job's CSV file: CsvCell quotes one cell, CsvLine pads
 * or cuts a row to CsvColumns cells, and CsvFileContent encodes each line as UTF-8 ending in CR
 * LF.
 */
#include "CsvText.h"

namespace tintor
{

QString CsvCell(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("\"\"");
    QString cell = text;
    const bool hadQuote = cell.contains(QLatin1Char('"'));
    cell.replace(QLatin1String("\""), QLatin1String("\"\""));
    // Quotes are already doubled at this point, so a,"b" becomes "a,""b"""; a lone CR or LF stays
    // as it is, inside the quotes.
    if (cell.contains(QLatin1Char(','))) {
        cell.replace(QLatin1String("\r\n"), QString(QChar(0x0B)));
        return QLatin1Char('"') + cell + QLatin1Char('"');
    }
    if (hadQuote || cell.contains(QLatin1Char('\r')) || cell.contains(QLatin1Char('\n')))
        return QLatin1Char('"') + cell + QLatin1Char('"');
    return cell;
}

QString CsvLine(const QStringList &row)
{
    QString line;
    for (int c = 0; c < CsvColumns; ++c) {
        if (c > 0)
            line += QLatin1Char(',');
        line += CsvCell(c < row.size() ? row.at(c) : QString());
    }
    return line;
}

QByteArray CsvFileContent(const QList<QStringList> &rows)
{
    QByteArray out;
    for (const QStringList &row : rows) {
        out += CsvLine(row).toUtf8();
        out += "\r\n";
    }
    return out;
}

} // namespace tintor
