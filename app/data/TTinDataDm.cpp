/*
 * Sets up the program's SQLite connections. Each connection is an in-memory database, and each
 * table file of the catalogue (the table's name plus ".DB", found in the connection's folder with
 * any letter case) is attached to it under the table's lower-case name as schema. create() checks
 * the configured data folder, opens the data connection and upgrades the job tables. It then sets
 * up the data, measurement, language and simulation connections and creates empty table files for
 * catalogue tables that have none. A failure goes through fail(), which keeps the message and
 * writes it to the error log; most steps carry on after a failure and fold it into a combined
 * boolean.
 */
#include "TTinDataDm.h"

#include "ProcessFlags.h"
#include "ProgramFolder.h"
#include "ProgramLogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace tintor
{

namespace
{

// The connection names the destructor closes and removes; the temporary connections of
// createTableFile are removed where they are made.
const char *const kConnections[] = { dbname::Data, dbname::Lang, dbname::Meas, dbname::Sim };

// A table named ABC is attached as schema abc.
QString schemaFor(const TableDef &table)
{
    return QString::fromLatin1(table.name).toLower();
}

class FileSystemProbe final : public TTinDataDm::FolderProbe
{
public:
    // The probe used unless the constructor is given another one: the folder must be a directory
    // that QFileInfo reports writable.
    bool writable(const QString &folder) const override
    {
        const QFileInfo info(folder);
        return info.isDir() && info.isWritable();
    }
};

// Why an existing folder cannot hold the tables (cannot be opened or written); empty when it can.
QString folderProblem(const QString &folder, const TTinDataDm::FolderProbe &probe)
{
    // Read and execute (listing and entering) are checked before write; the strerror text of
    // whichever access call failed becomes the reason.
    const QByteArray path = QFile::encodeName(folder);
    if (::access(path.constData(), R_OK | X_OK) != 0 || ::access(path.constData(), W_OK) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (!probe.writable(folder))
        return QStringLiteral("it cannot be written");
    return {};
}

// Schema (attached database) that holds `table` on a connection, or "" when none does.
QString schemaOf(const QSqlDatabase &db, const QString &table)
{
    // Schema names are collected first, from column 1 of the list, and then searched in list
    // order, so the first schema holding a table of that name (case-insensitive) wins.
    QSqlQuery list(db);
    if (!list.exec(QStringLiteral("PRAGMA database_list")))
        return {};
    QStringList schemas;
    while (list.next())
        schemas << list.value(1).toString();
    for (const QString &schema : schemas) {
        QSqlQuery q(db);
        q.prepare(
            QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type='table' AND name=? COLLATE NOCASE")
                .arg(quotedIdentifier(schema)));
        q.addBindValue(table);
        if (q.exec() && q.next())
            return schema;
    }
    return {};
}

} // namespace

// A function-local static, built on the first call and kept for the rest of the program.
const TTinDataDm::FolderProbe &TTinDataDm::fileSystemProbe()
{
    static const FileSystemProbe probe;
    return probe;
}

// Touches neither the disk nor any connection; create() does that.
TTinDataDm::TTinDataDm(const ProgramContext &context, const FolderProbe &probe)
    : context_(context)
    , settings_(context.settingsStore)
    , programFolder_(tintor::programFolder())
    , probe_(probe)
{
}

// The inner block destroys the QSqlDatabase handle before removeDatabase, so the connection is no
// longer in use when it is removed. Names that were never added are skipped.
TTinDataDm::~TTinDataDm()
{
    for (const char *name : kConnections) {
        const QString connection = QLatin1String(name);
        if (!QSqlDatabase::contains(connection))
            continue;
        {
            QSqlDatabase d = QSqlDatabase::database(connection, false);
            d.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }
}

// Always returns false, so callers can write `return fail(...)` or `ok = fail(...)`.
bool TTinDataDm::fail(const QString &message)
{
    lastError_ = message;
    context_.logs.writeErrlog(message);
    return false;
}

// An unknown connection, or one whose folder was never set, gives an empty string, which
// createMissingTables reports as not set up.
QString TTinDataDm::folder(const QString &connection) const
{
    if (connection == QLatin1String(dbname::Data))
        return dataFolder_;
    if (connection == QLatin1String(dbname::Lang))
        return langFolder_;
    if (connection == QLatin1String(dbname::Meas))
        return measFolder_;
    if (connection == QLatin1String(dbname::Sim))
        return simFolder_;
    return {};
}

// The exact name is tried first; otherwise the folder's files, hidden ones included, are scanned
// case-insensitively and the first match in entry-list order is returned. Gives an empty string
// when the folder is missing or nothing matches.
QString TTinDataDm::findFileIgnoringCase(const QString &folder, const QString &fileName)
{
    const QString exact = withTrailingSeparator(folder) + fileName;
    if (QFileInfo(exact).isFile())
        return exact;
    const QDir dir(folder);
    if (!dir.exists())
        return {};
    for (const QString &entry : dir.entryList(QDir::Files | QDir::Hidden))
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

// The existing file with whatever case it has on disk, or else the catalogue's spelling in the
// connection's folder, which is stored with a trailing separator.
QString TTinDataDm::tableFilePath(const TableDef &table) const
{
    const QString connectionFolder = folder(QLatin1String(table.database));
    const QString fileName = QLatin1String(table.name) + QStringLiteral(".DB");
    const QString found = findFileIgnoringCase(connectionFolder, fileName);
    return found.isEmpty() ? connectionFolder + fileName : found;
}

bool TTinDataDm::create()
{
    programFolder_ = tintor::programFolder();
    lastError_.clear();
    ProcessFlags &flags = context_.flags;
    // Reset on every call, so a repeated create() judges the folders afresh.
    flags.databaseMissing = false;
    bool ok = true;

    // An empty data setting skips these checks; SetupAlias then fills in the folder beside the
    // program.
    const QString nexodata = settings_.nexodata();
    bool dataFolderUnusable = false;
    if (!nexodata.isEmpty()) {
        const QString dataFolder = withTrailingSeparator(nexodata);
        // Only a missing job table means a missing database, whose sequence clears the folder
        // settings. A folder that is there but cannot be opened or written is reported and kept,
        // and nothing is created elsewhere in its place.
        const QString problem = QFileInfo(dataFolder).isDir() ? folderProblem(dataFolder, probe_) : QString();
        // When the folder does not exist, problem is empty and job.db is looked for in the missing
        // folder. findFileIgnoringCase then returns an empty string, so the database counts as
        // missing.
        const QString jobFile
            = problem.isEmpty() ? findFileIgnoringCase(dataFolder, QStringLiteral("job.db")) : QString();
        if (!problem.isEmpty()) {
            dataFolderUnusable = true;
            ok = fail(QStringLiteral("The data folder %1 cannot be used: %2").arg(dataFolder, problem));
        } else if (jobFile.isEmpty()) {
            flags.databaseMissing = true;
            // ok is not touched here; the missing database reaches the caller through
            // flags.databaseMissing in the final return.
            fail(QStringLiteral("Database missing: no job table in %1").arg(dataFolder));
        } else {
            const QString nexomeas = settings_.nexomeas();
            // A configured measurement folder that is not there also counts as a missing database,
            // yet the data connection is still opened.
            if (!nexomeas.isEmpty() && !QFileInfo(nexomeas).isDir()) {
                flags.databaseMissing = true;
                fail(QStringLiteral("Database missing: no measurement folder %1").arg(nexomeas));
            }
            dataFolder_ = dataFolder;
            // The tables must be attached before they can be upgraded, and && skips the upgrade
            // when opening fails; the trailing `&& ok` keeps an earlier failure.
            ok = openConnection(QLatin1String(dbname::Data), dataFolder_) && upgradeJobTables() && ok;
        }
    }
    // With a missing database or an unusable data folder, no data or measurement connection is set
    // up and nothing is created. The language and simulation connections are set up in every case.
    // SetupAlias reopens the data connection that was opened above.
    if (!flags.databaseMissing && !dataFolderUnusable) {
        ok = SetupAlias(QStringLiteral("Nexodata")) && ok;
        ok = SetupAlias(QStringLiteral("NexoMeas")) && ok;
        ok = createMissingTables(QLatin1String(dbname::Data)) && ok;
    }
    ok = SetupAlias(QStringLiteral("Nexolang")) && ok;
    ok = createMissingTables(QLatin1String(dbname::Lang)) && ok;
    ok = SetupSimAlias() && ok;
    // True only when no step failed and the database is present.
    return ok && !flags.databaseMissing;
}

// The alias is matched case-insensitively; any other alias fails.
bool TTinDataDm::SetupAlias(const QString &alias)
{
    programFolder_ = tintor::programFolder();
    const QString key = alias.toLower();
    QString connection;
    if (key == QLatin1String("nexodata"))
        connection = QLatin1String(dbname::Data);
    else if (key == QLatin1String("nexomeas"))
        connection = QLatin1String(dbname::Meas);
    else if (key == QLatin1String("nexolang"))
        connection = QLatin1String(dbname::Lang);
    else
        return fail(QStringLiteral("Unknown database alias %1").arg(alias));

    QString folderText;
    if (connection == QLatin1String(dbname::Lang)) {
        // The language tables always come from the program folder, never from the settings.
        folderText = programFolder_ + QStringLiteral("Language/");
    } else {
        folderText = settings_.text(alias);
        // An empty setting for either alias fills in the default of each still-empty setting.
        if (folderText.isEmpty()) {
            // Only the empty folder settings fall back to the folders beside the program; a
            // folder the technician configured for the other database is kept.
            if (settings_.nexodata().isEmpty())
                settings_.setText(QStringLiteral("NexoData"), programFolder_ + QStringLiteral("Data/"));
            if (settings_.nexomeas().isEmpty()) {
                const QString meas = programFolder_ + QStringLiteral("Meas/");
                // A folder that cannot be created is only logged; the setting is written all the
                // same.
                if (!QDir().mkpath(meas))
                    context_.logs.writeErrlog(
                        QStringLiteral("Cannot create the measurement folder %1").arg(meas));
                settings_.setText(QStringLiteral("NexoMeas"), meas);
            }
            folderText = settings_.text(alias);
            if (folderText.isEmpty()) // the settings could not be written
                folderText = programFolder_
                    + (connection == QLatin1String(dbname::Data) ? QStringLiteral("Data/")
                                                                 : QStringLiteral("Meas/"));
        }
    }
    // Stored with a trailing separator, because tableFilePath and createMissingTables append file
    // names directly.
    const QString folderPath = withTrailingSeparator(folderText);
    if (connection == QLatin1String(dbname::Data))
        dataFolder_ = folderPath;
    else if (connection == QLatin1String(dbname::Meas))
        measFolder_ = folderPath;
    else
        langFolder_ = folderPath;
    return openConnection(connection, folderPath);
}

bool TTinDataDm::SetupSimAlias()
{
    // Without a simulation setting no Sim connection is made, and this counts as success.
    const QString file = settings_.nexosim();
    if (file.isEmpty())
        return true;
    const QFileInfo info(file);
    // The connection's folder is the simulation file's folder, so Sim catalogue tables there are
    // attached as well; the configured file itself is attached as schema sim.
    simFolder_ = withTrailingSeparator(info.absolutePath());
    if (!openConnection(QLatin1String(dbname::Sim), simFolder_))
        return false;
    // The simulation table is usable by name when its file exists; the simulation reports a
    // missing file itself when it opens the table.
    if (info.isFile())
        return attachTable(
            QLatin1String(dbname::Sim), info.absoluteFilePath(), QStringLiteral("sim"), &lastError_);
    return true;
}

bool TTinDataDm::openConnection(const QString &connection, const QString &folderPath)
{
    // An existing connection is closed and reopened as a fresh in-memory database, which drops its
    // earlier attachments, so repeated calls do not pile them up.
    QSqlDatabase d = QSqlDatabase::contains(connection)
        ? QSqlDatabase::database(connection, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    d.close();
    d.setDatabaseName(QStringLiteral(":memory:"));
    if (!d.open())
        return fail(QStringLiteral("Cannot open the database %1: %2").arg(connection, d.lastError().text()));
    bool ok = true;
    for (const TableDef *table : catalogueTables()) {
        if (connection != QLatin1String(table->database))
            continue;
        const QString path
            = findFileIgnoringCase(folderPath, QLatin1String(table->name) + QStringLiteral(".DB"));
        // A table without a file is skipped without error; createMissingTables makes it later.
        if (path.isEmpty())
            continue;
        QString error;
        // A file that isOwnFilePlace rejects is reported and left unattached, and the remaining
        // tables are still attached.
        if (!isOwnFilePlace(path, &error)) {
            ok = fail(QStringLiteral("The table %1 is not opened: %2").arg(path, error));
            continue;
        }
        if (!attachTable(connection, path, schemaFor(*table), &error))
            ok = fail(error);
    }
    return ok;
}

// Needs the connection's folder to be set; each catalogue table of the connection whose file
// tableFilePath cannot find is created under the catalogue's spelling and attached.
bool TTinDataDm::createMissingTables(const QString &connection)
{
    const QString folderPath = folder(connection);
    if (folderPath.isEmpty())
        return fail(QStringLiteral("The database %1 is not set up").arg(connection));
    bool ok = true;
    for (const TableDef *table : catalogueTables()) {
        if (connection != QLatin1String(table->database))
            continue;
        if (QFileInfo(tableFilePath(*table)).isFile())
            continue;
        // Returns at once, so none of the remaining tables are created.
        if (!QDir().mkpath(folderPath))
            return fail(QStringLiteral("Cannot create the folder %1").arg(folderPath));
        const QString path = folderPath + QLatin1String(table->name) + QStringLiteral(".DB");
        QString error;
        if (!createTableFile(path, createTableSql(*table), &error)
            || !attachTable(connection, path, schemaFor(*table), &error))
            ok = fail(error);
    }
    return ok;
}

bool TTinDataDm::createTableFile(const QString &filePath, const QStringList &statements, QString *error)
{
    // error may be null; the message is then dropped.
    auto report = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (QFileInfo::exists(filePath))
        return report(QStringLiteral("The table %1 exists already").arg(filePath));
    // Built under a temporary name and renamed when complete, so an interrupted creation never
    // leaves a table file without its table.
    const QString building = filePath + QStringLiteral(".new");
    // Removes a leftover from an earlier interrupted creation.
    QFile::remove(building);
    // Qt connection names are process-wide, so each call takes a fresh name; the atomic counter
    // keeps names distinct across threads.
    static std::atomic<int> serial { 0 };
    const QString connection = QStringLiteral("tintor-create-%1").arg(++serial);
    QString failure;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        d.setDatabaseName(building);
        if (!d.open()) {
            failure = d.lastError().text();
        } else {
            // All statements run in one transaction: the first failing statement stops the loop
            // and the transaction is rolled back.
            d.transaction();
            for (const QString &statement : statements) {
                QSqlQuery q(d);
                if (!q.exec(statement)) {
                    failure = q.lastError().text();
                    break;
                }
            }
            if (failure.isEmpty() && !d.commit())
                failure = d.lastError().text();
            if (!failure.isEmpty())
                d.rollback();
            d.close();
        }
    }
    // Runs after the block, once the handle is destroyed.
    QSqlDatabase::removeDatabase(connection);
    if (failure.isEmpty()) {
        // Only the owner may read and write the finished file.
        QFile::setPermissions(building, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (!QFile::rename(building, filePath))
            failure = QStringLiteral("cannot rename %1").arg(building);
    }
    if (!failure.isEmpty()) {
        // On any failure the temporary file is removed, so the target name never holds a partial
        // table.
        QFile::remove(building);
        return report(QStringLiteral("Cannot create the table %1: %2").arg(filePath, failure));
    }
    return true;
}

bool TTinDataDm::attachTable(
    const QString &connection, const QString &filePath, const QString &schema, QString *error)
{
    QSqlDatabase d = QSqlDatabase::database(connection, false);
    if (!d.isOpen()) {
        if (error)
            *error = QStringLiteral("The database %1 is not open").arg(connection);
        return false;
    }
    if (!QFileInfo(filePath).isFile()) {
        if (error)
            *error = QStringLiteral("The table file %1 does not exist").arg(filePath);
        return false;
    }
    // Attaching under a schema name that is already in use would fail, so an earlier attachment
    // under that name is dropped first and the new file replaces it.
    detachTable(connection, schema);
    QSqlQuery q(d);
    // A schema name cannot be bound as a parameter, so it is quoted into the text; the path is
    // bound.
    q.prepare(QStringLiteral("ATTACH DATABASE ? AS %1").arg(quotedIdentifier(schema)));
    q.addBindValue(filePath);
    if (!q.exec()) {
        if (error)
            *error = QStringLiteral("Cannot open the table %1: %2").arg(filePath, q.lastError().text());
        return false;
    }
    return true;
}

// A schema that is not attached, or a list that cannot be read, counts as success; names compare
// case-insensitively.
bool TTinDataDm::detachTable(const QString &connection, const QString &schema, QString *error)
{
    QSqlDatabase d = QSqlDatabase::database(connection, false);
    QSqlQuery list(d);
    bool attached = false;
    if (list.exec(QStringLiteral("PRAGMA database_list")))
        while (list.next())
            if (list.value(1).toString().compare(schema, Qt::CaseInsensitive) == 0)
                attached = true;
    if (!attached)
        return true;
    QSqlQuery q(d);
    if (!q.exec(QStringLiteral("DETACH DATABASE %1").arg(quotedIdentifier(schema)))) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    return true;
}

bool TTinDataDm::tableExists(const QString &connection, const QString &table)
{
    const QSqlDatabase d = QSqlDatabase::database(connection, false);
    return d.isOpen() && !schemaOf(d, table).isEmpty();
}

// Column names in declaration order (cid), read from the schema that schemaOf finds; empty when
// the connection is closed or the table is unknown.
QStringList TTinDataDm::tableColumns(const QString &connection, const QString &table)
{
    const QSqlDatabase d = QSqlDatabase::database(connection, false);
    if (!d.isOpen())
        return {};
    const QString schema = schemaOf(d, table);
    if (schema.isEmpty())
        return {};
    QSqlQuery q(d);
    q.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?, ?) ORDER BY cid"));
    q.addBindValue(table);
    q.addBindValue(schema);
    QStringList names;
    if (q.exec())
        while (q.next())
            names << q.value(0).toString();
    return names;
}

bool TTinDataDm::AddField(const QString &connection, const QString &table, const FieldDesc &field)
{
    const QSqlDatabase d = QSqlDatabase::database(connection, false);
    if (!d.isOpen())
        return fail(QStringLiteral("Table must be opened!"));
    const QString schema = schemaOf(d, table);
    if (schema.isEmpty())
        return fail(QStringLiteral("Table must be opened!"));
    // Names of 1 to 31 characters only.
    if (field.name.isEmpty() || field.name.size() > 31)
        return fail(QStringLiteral("Invalid field name %1").arg(field.name));
    QString type;
    // Two types only: type 1 with a positive size, e.g. {"Selected", 1, 1}, gives VARCHAR(1); type
    // 5 gives SMALLINT; anything else fails.
    if (field.type == 1 && field.size > 0)
        type = QStringLiteral("VARCHAR(%1)").arg(field.size);
    else if (field.type == 5)
        type = QStringLiteral("SMALLINT");
    else
        return fail(QStringLiteral("Invalid field type %1 for %2").arg(field.type).arg(field.name));
    QSqlQuery q(d);
    if (!q.exec(
            QStringLiteral("ALTER TABLE %1.%2 ADD COLUMN %3 %4")
                .arg(quotedIdentifier(schema), quotedIdentifier(table), quotedIdentifier(field.name), type)))
        return fail(
            QStringLiteral("Cannot add the field %1 to %2: %3").arg(field.name, table, q.lastError().text()));
    return true;
}

// Adds to the Job and FavJob tables, where they exist, each column they lack. Both get Selected
// and Timer1 to Timer4; Job also gets FieldMemo1 to FieldMemo5 (VARCHAR(30)) and InfoAll
// (VARCHAR(200)).
bool TTinDataDm::upgradeJobTables()
{
    const QString connection = QLatin1String(dbname::Data);
    bool ok = true;
    for (const char *name : { tables::Job.name, tables::FavJob.name }) {
        const QString table = QLatin1String(name);
        if (!tableExists(connection, table))
            continue;
        QStringList present = tableColumns(connection, table);
        // Lower-cased, so a present column "timer1" satisfies Timer1.
        for (QString &column : present)
            column = column.toLower();
        auto addMissing = [&](const QString &field, int type, int size) {
            if (!present.contains(field.toLower()))
                ok = AddField(connection, table, FieldDesc { field, type, size }) && ok;
        };
        addMissing(QStringLiteral("Selected"), 1, 1);
        for (int n = 1; n <= 4; ++n)
            addMissing(QStringLiteral("Timer%1").arg(n), 5, 0);
        if (table == QLatin1String(tables::Job.name)) {
            for (int n = 1; n <= 5; ++n)
                addMissing(QStringLiteral("FieldMemo%1").arg(n), 1, 30);
            addMissing(QStringLiteral("InfoAll"), 1, 200);
        }
    }
    return ok;
}

} // namespace tintor
