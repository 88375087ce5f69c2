/*
 * Gives tests a language database by connection name, reusing an open connection or opening a new
 * in-memory one with the built-in language tables.
 */
#include "FrameTestSupport.h"

#include "LanguageTables.h"

namespace tintor::test
{

QSqlDatabase languageDatabase(const QString &connection)
{
    QSqlDatabase db = QSqlDatabase::contains(connection)
        ? QSqlDatabase::database(connection)
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    if (!db.isOpen()) {
        db.setDatabaseName(QStringLiteral(":memory:"));
        db.open();
        LanguageTables::installBuiltIn(db);
    }
    return db;
}

} // namespace tintor::test
