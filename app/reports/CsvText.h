#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace tintor
{

// The job's CSV file: one line per row, the first 11 cells of each, separated by commas and ended
// by carriage return and line feed, UTF-8.
inline constexpr int CsvColumns = 11;

// One cell as written: every double quote doubled; an empty cell as two double quotes; a text with
// a double quote but no comma enclosed in double quotes; a text with a comma has each CR LF pair
// replaced by 0x0B and is enclosed in double quotes; a text with a lone CR or LF left (and no comma)
// is enclosed in double quotes as well, so that a line break never splits a row.
QString CsvCell(const QString &text);

// One row: its first CsvColumns cells (missing ones empty), joined by commas, without line end.
QString CsvLine(const QStringList &row);

// The whole file, UTF-8, every line ended by CR LF.
QByteArray CsvFileContent(const QList<QStringList> &rows);

} // namespace tintor
