#pragma once

#include <QString>
#include <QStringList>
#include <span>

namespace tintor
{

// The table catalogue: every table's columns in their fixed order with their SQL types.
//
// Storage: each table is one SQLite file "<Table>.DB" in its database's folder (data folder for
// `db`, "Language" for `dbLang`, measurement folder for `dbMeas`), holding one table named like
// the file without ".DB". TTinDataDm attaches the catalogue files to the database connections,
// so statements name tables without a prefix ("select * from FavJob").
//
// Types: VARCHAR(n) = alpha n, SMALLINT = 16-bit ("short"), INTEGER = 32-bit ("long integer"),
// DATE, TIME, TIMESTAMP (date-time), BOOLEAN, BLOB (text blocks, stored as text), TEXT.

struct ColumnDef {
    const char *name;
    const char *type;
};

struct TableDef {
    const char *name; // table name and file name without ".DB"
    const char *database; // connection name: "db", "dbLang", "dbMeas"
    std::span<const ColumnDef> columns;
    std::span<const char *const> indexSql; // CREATE INDEX statements, "%1" stands for the table
};

namespace dbname
{
inline constexpr char Data[] = "db";
inline constexpr char Lang[] = "dbLang";
inline constexpr char Meas[] = "dbMeas";
inline constexpr char Sim[] = "dbSim";
} // namespace dbname

// Column counts fixed by the formats.
inline constexpr int kJobColumnCount = 62;
inline constexpr int kFavJobColumnCount = 56;
inline constexpr int kMeasurementColumnCount = 27;

namespace tables
{
extern const TableDef Job; // one row per job run; Nr auto-increment; index NrDescIndex
extern const TableDef FavJob; // favourite jobs: Job columns 0..55, Nr a plain integer
extern const TableDef Strip; // strip definitions
extern const TableDef Trigdef; // trigger definitions, primary key TriggerNo
extern const TableDef Params; // press-control characteristic curves
extern const TableDef Paper; // substrate types and their alarm limits
extern const TableDef MFError; // texts of the numbered errors, indexed on Nr
extern const TableDef mfp; // users, groups and scrambled passwords
extern const TableDef L1; // control texts by language
extern const TableDef L2; // messages by language
// Layout of every measurement table (design-time name "default_job"); each job's measurement
// table is its own file in the measurement folder with this layout.
extern const TableDef Measurement;
} // namespace tables

// Every table created in a fresh installation (all but the measurement layout).
std::span<const TableDef *const> catalogueTables();

// Column names of a table in order.
QStringList columnNames(const TableDef &table);

// "CREATE TABLE" and "CREATE INDEX" statements for a table under `tableName` (default: the
// table's own name), optionally inside the attached schema `schema`. Identifiers are quoted.
QStringList createTableSql(const TableDef &table, const QString &tableName = {}, const QString &schema = {});

// The statements that create one measurement table named `tableName` (27 columns, no index).
QStringList measurementTableSql(const QString &tableName, const QString &schema = {});

// Double-quoted SQL identifier.
QString quotedIdentifier(const QString &name);

} // namespace tintor
