#pragma once

#include "ProgramContext.h"
#include "Settings.h"
#include "TableCatalogue.h"

#include <QSqlDatabase>
#include <QString>

namespace tintor
{

// The database module: owns the four database connections of the program.
//
//   connection  alias      folder
//   "db"        Nexodata   setting Nexodata, default <program folder>Data/
//   "dbLang"    Nexolang   <program folder>Language/
//   "dbMeas"    NexoMeas   setting Nexomeas, default <program folder>Meas/
//   "dbSim"     NexoSim    folder of the file named by the setting Nexosim (none when empty)
//
// Each connection is SQLite through Qt SQL (QSQLITE) with an in-memory main database; every
// catalogue table file of the connection's folder ("Job.DB", "FavJob.DB", ... see
// TableCatalogue.h) is attached under its lower-case table name, so statements use plain table
// names: QSqlQuery q(QSqlDatabase::database("db")); q.prepare("select * from Job where Code=?").
// Bind every value; never build SQL from outside input.
//
// Measurement tables are single files in the measurement folder; open one with attachTable()
// on "dbMeas" (after creating it with createTableFile() and measurementTableSql()).
//
// Use from the user-interface thread only (Qt SQL connections belong to their thread).
class TTinDataDm
{
public:
    // Whether an existing folder can take the tables; by default what the file system says of
    // the folder's own rights.
    class FolderProbe
    {
    public:
        virtual ~FolderProbe() = default;
        virtual bool writable(const QString &folder) const = 0;
    };
    static const FolderProbe &fileSystemProbe();

    explicit TTinDataDm(const ProgramContext &context, const FolderProbe &probe = fileSystemProbe());
    ~TTinDataDm();
    TTinDataDm(const TTinDataDm &) = delete;
    TTinDataDm &operator=(const TTinDataDm &) = delete;

    // Module creation: data folder check (sets the databaseMissing flag when the data folder
    // has no job table, cannot be written, or the measurement folder is missing; logs it in the
    // error log), upgrade of old job tables, alias set-up of db and dbMeas (only when the database
    // is not missing) and of dbLang and dbSim, and creation of missing catalogue tables.
    // Returns false when the database is missing or a step failed (see lastError()).
    bool create();

    // Set up the alias "Nexodata", "NexoMeas" or "Nexolang" (any case): folder from the settings
    // with the defaults beside the program, then (re)open its connection.
    bool SetupAlias(const QString &alias);
    // Set up "NexoSim" from the setting Nexosim; an empty setting sets nothing up (returns true).
    bool SetupSimAlias();

    // Add-field upgrade of Job and FavJob (Selected, Timer1..4) and Job (FieldMemo1..5, InfoAll).
    // Adds only what is missing; rows keep their data. Needs the "db" connection set up.
    bool upgradeJobTables();

    // Field description for AddField: engine type 1 (text of `size` characters) or 5 (16-bit integer).
    struct FieldDesc {
        QString name;
        int type = 1;
        int size = 0;
    };
    // Appends a column to a table of a connection (ALTER TABLE ... ADD COLUMN).
    bool AddField(const QString &connection, const QString &table, const FieldDesc &field);

    // Creates every catalogue table of a connection whose file is missing, and attaches it.
    bool createMissingTables(const QString &connection);

    // Creates the table file `filePath` holding one table from `statements` (a catalogue or
    // measurement DDL), readable and writable by the owner only. Fails when the file exists.
    static bool createTableFile(
        const QString &filePath, const QStringList &statements, QString *error = nullptr);
    // Attaches a table file to a connection under `schema`; tables in it are then usable by name.
    static bool attachTable(
        const QString &connection, const QString &filePath, const QString &schema, QString *error = nullptr);
    static bool detachTable(const QString &connection, const QString &schema, QString *error = nullptr);
    // Whether a table with that name is reachable on a connection (any attached file).
    static bool tableExists(const QString &connection, const QString &table);
    // Column names of a table on a connection, in order (empty when it does not exist).
    static QStringList tableColumns(const QString &connection, const QString &table);

    // File of a catalogue table in its connection's folder, e.g. <data folder>Job.DB. An existing
    // file whose name differs only in case (a copied installation) is found as well.
    QString tableFilePath(const TableDef &table) const;

    // Folders as last set up (with trailing separator).
    QString programFolder() const { return programFolder_; }
    QString folder(const QString &connection) const;

    QSqlDatabase db() const { return QSqlDatabase::database(QLatin1String(dbname::Data), false); }
    QSqlDatabase dbLang() const { return QSqlDatabase::database(QLatin1String(dbname::Lang), false); }
    QSqlDatabase dbMeas() const { return QSqlDatabase::database(QLatin1String(dbname::Meas), false); }
    QSqlDatabase dbSim() const { return QSqlDatabase::database(QLatin1String(dbname::Sim), false); }

    QString lastError() const { return lastError_; }

private:
    bool openConnection(const QString &connection, const QString &folder);
    bool fail(const QString &message);
    static QString findFileIgnoringCase(const QString &folder, const QString &fileName);

    ProgramContext context_;
    Settings settings_;
    QString programFolder_;
    QString dataFolder_;
    QString langFolder_;
    QString measFolder_;
    QString simFolder_;
    QString lastError_;
    const FolderProbe &probe_;
};

} // namespace tintor
