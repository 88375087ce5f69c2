#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

namespace tintor
{

// Builds the language tables L1 (control texts) and L2 (messages) of the language database from
// the plain-text sources. The tables are rebuilt whenever the sources differ from the ones they
// were built from (a fingerprint is kept in L2 as message 1000 of language 0, which the loader
// never reads), so an edited text reaches an existing installation at its next start.
class LanguageTables
{
public:
    struct Result {
        bool ok = false;
        bool rebuilt = false;
        QString error;
    };

    // Creates missing tables; refills L1 and L2 inside one transaction when needed.
    static Result install(QSqlDatabase db, const QByteArray &controlSource, const QByteArray &messageSource);
    // The same with the sources built into the program.
    static Result installBuiltIn(QSqlDatabase db);

    // Creates L1 and L2 with their fields when they do not exist (no rows).
    static bool createTables(QSqlDatabase db, QString *error = nullptr);
};

} // namespace tintor
