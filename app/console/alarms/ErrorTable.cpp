/*
 * Creates, seeds and reads the error table MFError over a named SQL connection. The default rows
 * come from a fixed five-entry list, with the text column picked by language code. ensure first
 * makes the table reachable: it creates the file only if none exists, then attaches it. It then
 * fills the table with the defaults in one transaction, but only when the table has no rows. load
 * reads the rows back as stored.
 */
#include "ErrorTable.h"

#include "TTinDataDm.h"
#include "TableCatalogue.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <array>

namespace tintor
{

namespace
{

struct DefaultEntry {
    const char *severity;
    std::array<const char *, 5> texts; // English, Deutsch, Francais, Italiano, Espanol
};

// Entry 2's and the panel entries' texts are rewritten while the console runs; these words are
// what the list shows before that and what the configuration screen offers for editing.
const std::array<DefaultEntry, 5> Defaults { {
    { "Alarm",
        { "System error", "Systemfehler", "Erreur système", "Errore di sistema", "Error del sistema" } },
    { "Alarm",
        { "Measuring head lost", "Messkopf ausgefallen", "Tête de mesure perdue", "Testa di misura persa",
            "Cabezal de medición perdido" } },
    { "Warning", { "Pre-alarm", "Voralarm", "Pré-alarme", "Preallarme", "Prealarma" } },
    { "Alarm", { "Alarm", "Alarm", "Alarme", "Allarme", "Alarma" } },
    { "Information",
        { "Panel state", "Feldzustand", "État du groupe", "Stato del gruppo", "Estado del cuerpo" } },
} };

// Maps a language code to the index into DefaultEntry::texts: code 2 gives 1, 4 gives 2, 5 gives 3
// (Italiano) and 6 gives 4. Every other code, 1 included, gives 0, the English text.
int languageColumn(int code)
{
    switch (code) {
    case 2:
        return 1;
    case 4:
        return 2;
    case 5:
        return 3;
    case 6:
        return 4;
    default:
        return 0;
    }
}

// Stores the reason only when the caller passed a slot for it, and returns false so each failure
// path is a single return.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

QList<ErrorTableRow> ErrorTable::defaultRows(int languageCode)
{
    const int column = languageColumn(languageCode);
    QList<ErrorTableRow> rows;
    // Rows are numbered from 1 in the order of Defaults, so the five defaults get Nr 1 to 5.
    int nr = 1;
    for (const DefaultEntry &e : Defaults)
        rows.append(
            { nr++, QString::fromUtf8(e.texts[static_cast<size_t>(column)]), QLatin1String(e.severity) });
    return rows;
}

bool ErrorTable::ensure(const QString &connection, const QString &filePath, int languageCode, QString *error)
{
    const QString table = QLatin1String(tables::MFError.name);
    if (!TTinDataDm::tableExists(connection, table)) {
        QString why;
        // An existing file is attached, never recreated; if that file lacks the table, the check
        // after the attach reports it.
        if (!QFileInfo::exists(filePath)
            && !TTinDataDm::createTableFile(filePath, createTableSql(tables::MFError), &why))
            return fail(error, why);
        // The table is attached under its lower-case name; the following tableExists confirms that
        // the attached file really holds MFError.
        if (!TTinDataDm::attachTable(connection, filePath, table.toLower(), &why))
            return fail(error, why);
        if (!TTinDataDm::tableExists(connection, table))
            return fail(error, filePath + QStringLiteral(": no table MFError"));
    }

    // With false, the connection is not opened here; a closed connection makes the query fail, and
    // its error is returned.
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    QSqlQuery count(db);
    if (!count.exec(QStringLiteral("select count(*) from MFError")) || !count.next())
        return fail(error, count.lastError().text());
    // A single existing row is enough for the table to be left untouched.
    if (count.value(0).toInt() > 0)
        return true;
    // Frees the count query's active result before the transaction and the inserts begin.
    count.finish();

    // All default rows go in under one transaction: a failing insert rolls back, so the table ends
    // up either still empty or fully seeded.
    if (!db.transaction())
        return fail(error, db.lastError().text());
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("insert into MFError (Nr, Comment, Alarm) values (?, ?, ?)"));
    for (const ErrorTableRow &row : defaultRows(languageCode)) {
        insert.addBindValue(row.nr);
        insert.addBindValue(row.comment);
        insert.addBindValue(row.severity);
        if (!insert.exec()) {
            // The insert's error text is taken before the rollback, so that error is what the
            // caller receives.
            const QString why = insert.lastError().text();
            db.rollback();
            return fail(error, why);
        }
    }
    if (!db.commit())
        return fail(error, db.lastError().text());
    return true;
}

bool ErrorTable::ensure(TTinDataDm &database, int languageCode, QString *error)
{
    const QString filePath = database.tableFilePath(tables::MFError);
    // Without a data folder the path is relative: the table would land in whatever folder the
    // program was started from.
    if (QFileInfo(filePath).isRelative())
        return fail(error, QStringLiteral("no data folder for the table MFError"));
    return ensure(QLatin1String(dbname::Data), filePath, languageCode, error);
}

QList<ErrorTableRow> ErrorTable::load(const QString &connection, QString *error)
{
    QList<ErrorTableRow> rows;
    QSqlQuery q(QSqlDatabase::database(connection, false));
    // Ordering by rowid returns rows as stored rather than by Nr, so unsorted or duplicate Nr
    // values come back in table order.
    if (!q.exec(QStringLiteral("select Nr, Comment, Alarm from MFError order by rowid"))) {
        if (error)
            *error = q.lastError().text();
        return rows;
    }
    while (q.next())
        rows.append({ q.value(0).toInt(), q.value(1).toString(), q.value(2).toString() });
    return rows;
}

} // namespace tintor
