#pragma once

#include "TMFError.h"

#include <QList>
#include <QString>

namespace tintor
{

class TTinDataDm;

// The error table MFError of the data database ("db"): numbered error texts and their severity,
// edited on the configuration screen and loaded into the console's error entries.
namespace ErrorTable
{

// The entries a fresh installation starts with (the console's entries 1 to 5: system error,
// lost head, pre-alarm, alarm, second panel state), texts in the given language code (1 English,
// 2 Deutsch, 4 Francais, 5 Italiano, 6 Espanol; any other code English).
QList<ErrorTableRow> defaultRows(int languageCode);

// Makes sure the connection reaches a table MFError with rows: a missing table is created in
// `filePath` and attached, an empty one receives the default rows. Existing rows are left alone.
bool ensure(const QString &connection, const QString &filePath, int languageCode, QString *error = nullptr);

// The same on the database module's data connection ("db"), the table file in the data folder.
bool ensure(TTinDataDm &database, int languageCode, QString *error = nullptr);

// Every row in table order. A missing table or a failed query gives no rows and the reason.
QList<ErrorTableRow> load(const QString &connection, QString *error = nullptr);

} // namespace ErrorTable

} // namespace tintor
