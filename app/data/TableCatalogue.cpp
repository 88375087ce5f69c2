/*
 * Holds the fixed column layout of every table and turns a layout into SQL text. Each table is a
 * TableDef: a name, a connection name, a span over one of the static column arrays and a span over
 * optional index templates. FavJob is built at compile time from Job's first columns.
 * catalogueTables() lists the tables a fresh installation creates, and createTableSql() expands
 * any TableDef into one CREATE TABLE statement followed by its CREATE INDEX statements. Column
 * types are pasted into the SQL verbatim; only identifiers are quoted.
 */
#include "TableCatalogue.h"

#include <algorithm>
#include <array>

namespace tintor
{

namespace
{

// An entry's position is its column position in the file. FavJob copies a prefix of this list, so
// new columns belong at the end only.
constexpr std::array<ColumnDef, kJobColumnCount> kJobColumns { {
    { "Nr", "INTEGER PRIMARY KEY AUTOINCREMENT" },
    { "Job", "VARCHAR(250)" },
    { "Startdate", "DATE" },
    { "Starttime", "TIME" },
    { "Enddate", "DATE" },
    { "Endtime", "TIME" },
    { "Code", "VARCHAR(13)" },
    { "Log", "VARCHAR(250)" },
    { "Stripenr1", "SMALLINT" },
    { "Stripenr2", "SMALLINT" },
    { "Stripenr3", "SMALLINT" },
    { "Stripenr4", "SMALLINT" },
    { "Relativ", "SMALLINT" },
    { "Paperlength", "INTEGER" },
    { "Stripecolor1", "BLOB" },
    { "Stripecolor2", "BLOB" },
    { "Stripecolor3", "BLOB" },
    { "Stripecolor4", "BLOB" },
    { "Sysfield1", "BLOB" },
    { "Sysfield2", "BLOB" },
    { "Sysfield3", "BLOB" },
    { "Sysfield4", "BLOB" },
    { "Sysref1", "BLOB" },
    { "Sysref2", "BLOB" },
    { "Sysref3", "BLOB" },
    { "Sysref4", "BLOB" },
    { "CMYK", "SMALLINT" },
    { "Syspos1", "BLOB" },
    { "Syspos2", "BLOB" },
    { "Syspos3", "BLOB" },
    { "Syspos4", "BLOB" },
    { "EqualStripe1", "SMALLINT" },
    { "EqualStripe2", "SMALLINT" },
    { "EqualStripe3", "SMALLINT" },
    { "EqualStripe4", "SMALLINT" },
    { "SpecRef1", "BLOB" },
    { "SpecRef2", "BLOB" },
    { "SpecRef3", "BLOB" },
    { "SpecRef4", "BLOB" },
    { "Paper", "VARCHAR(20)" },
    { "PrealarmStd", "SMALLINT" },
    { "AlarmStd", "SMALLINT" },
    { "Prealarm", "BLOB" },
    { "Alarm", "BLOB" },
    { "Comment", "BLOB" },
    { "Fieldcount1", "SMALLINT" },
    { "Fieldcount2", "SMALLINT" },
    { "Fieldcount3", "SMALLINT" },
    { "Fieldcount4", "SMALLINT" },
    { "FullField", "BLOB" },
    { "Smooth", "SMALLINT" },
    { "Selected", "VARCHAR(1)" },
    { "Timer1", "INTEGER" },
    { "Timer2", "INTEGER" },
    { "Timer3", "INTEGER" },
    { "Timer4", "INTEGER" },
    { "FieldMemo1", "VARCHAR(30)" },
    { "FieldMemo2", "VARCHAR(30)" },
    { "FieldMemo3", "VARCHAR(30)" },
    { "FieldMemo4", "VARCHAR(30)" },
    { "FieldMemo5", "VARCHAR(30)" },
    { "InfoAll", "VARCHAR(200)" },
} };
// The array length comes from kJobColumnCount. Too few entries would leave value-initialised
// entries with null names at the end, which this check rejects; too many entries fail to compile.
static_assert(kJobColumns.back().name != nullptr, "every Job column is listed");

// Favourite jobs keep the Job table's first columns, in the same order and with the same types,
// but number their rows themselves: Nr is a plain INTEGER there.
constexpr auto kFavJobColumns = [] {
    // This copies entries 0..55 (Nr through Timer4), so FieldMemo1..5 and InfoAll exist in Job
    // only.
    std::array<ColumnDef, kFavJobColumnCount> columns {};
    std::copy_n(kJobColumns.begin(), columns.size(), columns.begin());
    // Replacing the type drops PRIMARY KEY AUTOINCREMENT, so SQLite neither assigns FavJob's Nr
    // nor keeps it unique.
    columns[0].type = "INTEGER";
    return columns;
}();

constexpr ColumnDef kStripColumns[] = {
    { "StripNo", "INTEGER" },
    { "StripName", "VARCHAR(20)" },
    { "TriggerNo1", "INTEGER" },
    { "TriggerNo2", "INTEGER" },
    { "TriggerNo3", "INTEGER" },
    { "TriggerNo4", "INTEGER" },
    { "TriggerNo5", "INTEGER" },
    { "Enabled", "BOOLEAN" },
};

constexpr ColumnDef kTrigdefColumns[] = {
    { "TriggerNo", "INTEGER NOT NULL PRIMARY KEY" },
    { "PatchCount", "INTEGER" },
    { "Trigger1", "INTEGER" },
    { "Trigger2", "INTEGER" },
    { "Trigger3", "INTEGER" },
    { "Trigger4", "INTEGER" },
    { "Trigger5", "INTEGER" },
    { "PatchLength", "INTEGER" },
    { "Delay", "INTEGER" },
    { "Enabled", "BOOLEAN" },
};

constexpr ColumnDef kParamsColumns[] = {
    { "nr", "INTEGER" },
    { "Dens", "INTEGER" },
    { "Pos", "INTEGER" },
};

constexpr ColumnDef kPaperColumns[] = {
    { "Paper", "VARCHAR(20)" },
    { "Alarm", "SMALLINT" },
    { "Prealarm", "SMALLINT" },
    { "AvCount", "SMALLINT" },
};

constexpr ColumnDef kMFErrorColumns[] = {
    { "Nr", "INTEGER" },
    { "Comment", "VARCHAR(200)" },
    { "Alarm", "VARCHAR(20)" },
};

constexpr ColumnDef kMfpColumns[] = {
    { "tinuser", "VARCHAR(50)" },
    { "pass", "VARCHAR(255)" },
    { "tingroup", "VARCHAR(20)" },
};

constexpr ColumnDef kL1Columns[] = {
    { "tag", "INTEGER" },
    { "type", "INTEGER" },
    { "text", "TEXT" },
    { "lang", "INTEGER" },
};

constexpr ColumnDef kL2Columns[] = {
    { "nr", "INTEGER" },
    { "text", "TEXT" },
    { "lang", "INTEGER" },
};

constexpr ColumnDef kMeasurementColumns[] = {
    { "MK", "SMALLINT" },
    { "BogenNr", "INTEGER" },
    { "FeldNr", "SMALLINT" },
    { "CH0", "SMALLINT" },
    { "CH1", "SMALLINT" },
    { "CH2", "SMALLINT" },
    { "CH3", "SMALLINT" },
    { "CH4", "SMALLINT" },
    { "CH5", "SMALLINT" },
    { "CH6", "SMALLINT" },
    { "CH7", "SMALLINT" },
    { "CH8", "SMALLINT" },
    { "CH9", "SMALLINT" },
    { "CH10", "SMALLINT" },
    { "CH11", "SMALLINT" },
    { "CH12", "SMALLINT" },
    { "CH13", "SMALLINT" },
    { "CH14", "SMALLINT" },
    { "Black", "SMALLINT" },
    { "Spot", "SMALLINT" },
    { "Ref", "SMALLINT" },
    { "speed", "SMALLINT" },
    { "datetime", "TIMESTAMP" },
    { "meas", "SMALLINT" },
    { "rif", "SMALLINT" },
    { "alarm", "SMALLINT" },
    { "prealarm", "SMALLINT" },
};

// "%1" becomes the quoted table name and "%2" the schema prefix (or nothing). The prefix sits on
// the index name because SQLite places an index in the table's schema. For example, Job in schema
// "job" gives CREATE INDEX "job"."NrDescIndex" ON "Job" ("Nr" DESC). Index names are per schema,
// so Job and FavJob can share one only while each lives in its own attached file.
constexpr const char *kNrDescIndex[] = { "CREATE INDEX %2\"NrDescIndex\" ON %1 (\"Nr\" DESC)" };
constexpr const char *kMFErrorIndex[] = { "CREATE INDEX %2\"MFErrorNr\" ON %1 (\"Nr\")" };

} // namespace

namespace tables
{
// Each span views a static array defined above, and {} gives an empty index list.
const TableDef Job { "Job", dbname::Data, kJobColumns, kNrDescIndex };
const TableDef FavJob { "FavJob", dbname::Data, kFavJobColumns, kNrDescIndex };
const TableDef Strip { "Strip", dbname::Data, kStripColumns, {} };
const TableDef Trigdef { "Trigdef", dbname::Data, kTrigdefColumns, {} };
const TableDef Params { "Params", dbname::Data, kParamsColumns, {} };
const TableDef Paper { "Paper", dbname::Data, kPaperColumns, {} };
const TableDef MFError { "MFError", dbname::Data, kMFErrorColumns, kMFErrorIndex };
const TableDef mfp { "mfp", dbname::Data, kMfpColumns, {} };
const TableDef L1 { "L1", dbname::Lang, kL1Columns, {} };
const TableDef L2 { "L2", dbname::Lang, kL2Columns, {} };
// "default_job" is only the fallback name used when createTableSql() gets an empty tableName;
// measurementTableSql() passes each job's own name.
const TableDef Measurement { "default_job", dbname::Meas, kMeasurementColumns, {} };
} // namespace tables

namespace
{
// Lists ten tables in creation order and leaves out Measurement, whose tables are created per job
// under other names.
constexpr const TableDef *kCatalogue[] = { &tables::Job, &tables::FavJob, &tables::Strip, &tables::Trigdef,
    &tables::Params, &tables::Paper, &tables::MFError, &tables::mfp, &tables::L1, &tables::L2 };
} // namespace

std::span<const TableDef *const> catalogueTables()
{
    return kCatalogue;
}

QStringList columnNames(const TableDef &table)
{
    QStringList names;
    for (const ColumnDef &column : table.columns)
        names << QLatin1String(column.name);
    return names;
}

// Embedded double quotes are doubled, so a"b becomes "a""b" and cannot end the identifier early.
QString quotedIdentifier(const QString &name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// For example, createTableSql(tables::Paper, {}, "paper") gives one statement, CREATE TABLE
// "paper"."Paper" ("Paper" VARCHAR(20), "Alarm" SMALLINT, "Prealarm" SMALLINT, "AvCount"
// SMALLINT), and no index statements.
QStringList createTableSql(const TableDef &table, const QString &tableName, const QString &schema)
{
    const QString name = tableName.isEmpty() ? QString::fromLatin1(table.name) : tableName;
    // The prefix carries its own trailing dot, so an empty schema leaves the table name
    // unqualified.
    const QString prefix = schema.isEmpty() ? QString() : quotedIdentifier(schema) + QLatin1Char('.');
    QStringList columns;
    for (const ColumnDef &column : table.columns)
        columns << quotedIdentifier(QLatin1String(column.name)) + QLatin1Char(' ')
                + QLatin1String(column.type);
    QStringList statements { QStringLiteral("CREATE TABLE %1%2 (%3)")
                                 .arg(prefix, quotedIdentifier(name), columns.join(QLatin1String(", "))) };
    // A multi-argument arg() fills %1 with the first argument and %2 with the second, whatever
    // their order in the template.
    for (const char *index : table.indexSql)
        statements << QString::fromLatin1(index).arg(quotedIdentifier(name), prefix);
    return statements;
}

QStringList measurementTableSql(const QString &tableName, const QString &schema)
{
    return createTableSql(tables::Measurement, tableName, schema);
}

} // namespace tintor
