/*
 * Tests TTinDataDm, which on create() finds or makes the data, measurement, language and
 * simulation databases. The tests cover upgrading older Job and FavJob tables, choosing folders
 * from the settings, and reporting missing or unwritable data folders; they also exercise the
 * static helpers for table files, columns and attached tables. The fixture gives each test a
 * temporary home and a FileRegistryStore, which the Settings and the TestContext both use. A test
 * therefore stores folder settings first, then builds TTinDataDm on ctx and calls create(). It
 * then checks ctx.flags, the settings written back, the files made, the columns and the error log.
 */
#include "TTinDataDm.h"

#include "FileRegistryStore.h"
#include "ProcessFlags.h"
#include "ProgramFolder.h"
#include "ProgramLogs.h"
#include "Settings.h"
#include "TableCatalogue.h"
#include "TestSupport.h"
#include "tests/common/TestContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace tintor;

namespace
{

// Answers every folder alike: root may write anywhere, so a folder without write rights cannot
// be made here.
class FixedProbe final : public TTinDataDm::FolderProbe
{
public:
    // Every call to writable() returns the answer fixed here, whatever folder is asked about.
    explicit FixedProbe(bool writable)
        : writable_(writable)
    {
    }
    // The path is ignored, so the data folder and any other folder the class probes get the same
    // answer.
    bool writable(const QString &) const override { return writable_; }

private:
    bool writable_;
};

class TTinDataDmTest : public ::testing::Test
{
protected:
    // Makes the log folder before each test; errlogLines() reads Errlog.txt from it.
    void SetUp() override { QDir().mkpath(logFolder()); }

    // Returns the non-empty lines of Errlog.txt, or an empty list if the file cannot be opened.
    // Before anything is logged the count is therefore 0, and tests compare counts taken before
    // and after a start.
    QStringList errlogLines() const
    {
        QFile f(logFolder() + QStringLiteral("Errlog.txt"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // A job table as written by an older version: the columns up to Smooth, one row.
    void writeOldJobTables(const QString &folder, int jobColumns = 51)
    {
        // The default of 51 columns ends at Smooth (position 50), so the table lacks Selected and
        // every later column; FavJob is always written with 51 columns.
        QDir().mkpath(folder);
        // Both definitions take a prefix of the catalogue's columns and an empty index list, so
        // the files look like tables from before the newer fields.
        const TableDef oldJob { "Job", dbname::Data, tables::Job.columns.first(jobColumns), {} };
        const TableDef oldFav { "FavJob", dbname::Data, tables::FavJob.columns.first(51), {} };
        ASSERT_TRUE(TTinDataDm::createTableFile(folder + QStringLiteral("Job.DB"), createTableSql(oldJob)));
        ASSERT_TRUE(
            TTinDataDm::createTableFile(folder + QStringLiteral("FavJob.DB"), createTableSql(oldFav)));
        // One row with Nr 7 goes into each table, through a connection named "old" that is opened
        // and removed for each table in turn.
        for (const char *table : { "Job", "FavJob" }) {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
            d.setDatabaseName(folder + QLatin1String(table) + QStringLiteral(".DB"));
            ASSERT_TRUE(d.open());
            QSqlQuery q(d);
            q.prepare(QStringLiteral("insert into %1 (Nr, Job, Code, Sysref1) values (?, ?, ?, ?)")
                          .arg(QLatin1String(table)));
            q.addBindValue(7);
            q.addBindValue(QStringLiteral("Old job"));
            q.addBindValue(QStringLiteral("260101_120000"));
            // CR LF line ends are stored in Sysref1; the upgrade test reads them back byte for
            // byte.
            q.addBindValue(QStringLiteral("120\r\n0\r\n"));
            ASSERT_TRUE(q.exec());
            // The query and the database handle are released before removeDatabase, because Qt
            // keeps the connection in use while such objects still refer to it.
            q = QSqlQuery();
            d.close();
            d = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("old"));
        }
    }

    // Members are built in declaration order, and settings and ctx both take store, so store must
    // stay declared before them.
    test::TempHome home;
    FileRegistryStore store;
    Settings settings { store };
    test::TestContext ctx { store };
};

} // namespace

TEST_F(TTinDataDmTest, FreshInstallationGetsFoldersAndEveryTable)
{
    TTinDataDm dm(ctx);
    ASSERT_TRUE(dm.create()) << dm.lastError().toStdString();
    EXPECT_FALSE(ctx.flags.databaseMissing);
    // An empty setting is filled with a folder under the program folder, and the stored value
    // keeps its trailing slash.
    EXPECT_EQ(settings.nexodata(), programFolder() + QStringLiteral("Data/"));
    EXPECT_EQ(settings.nexomeas(), programFolder() + QStringLiteral("Meas/"));
    EXPECT_TRUE(QFileInfo(programFolder() + QStringLiteral("Meas")).isDir());

    // Each catalogue table must be a <name>.DB file in the folder of its own connection, with
    // exactly the catalogue's column names in order.
    for (const TableDef *table : catalogueTables()) {
        SCOPED_TRACE(table->name);
        const QString connection = QLatin1String(table->database);
        EXPECT_TRUE(
            QFileInfo(dm.folder(connection) + QLatin1String(table->name) + QStringLiteral(".DB")).isFile());
        EXPECT_EQ(TTinDataDm::tableColumns(connection, QLatin1String(table->name)), columnNames(*table));
    }
    EXPECT_EQ(TTinDataDm::tableColumns(dbname::Data, QStringLiteral("FavJob")).size(), kFavJobColumnCount);
    EXPECT_EQ(TTinDataDm::tableColumns(dbname::Data, QStringLiteral("Job")).size(), kJobColumnCount);
    // The start-up structure check reads FavJob through a query.
    QSqlQuery fav(dm.db());
    ASSERT_TRUE(fav.exec(QStringLiteral("select * from FavJob")));
    EXPECT_EQ(fav.record().count(), 56);

    // A second start finds everything in place and flags nothing.
    TTinDataDm again(ctx);
    ASSERT_TRUE(again.create()) << again.lastError().toStdString();
    EXPECT_FALSE(ctx.flags.databaseMissing);
    EXPECT_TRUE(errlogLines().isEmpty());
}

TEST_F(TTinDataDmTest, CatalogueColumnsAtTheirPositions)
{
    // A reference to the TableDef lets one list check columns of several tables.
    struct Case {
        const TableDef &table;
        int position;
        const char *name;
        const char *type;
    };
    const Case cases[] = {
        { tables::Job, 0, "Nr", "INTEGER PRIMARY KEY AUTOINCREMENT" },
        { tables::Job, 6, "Code", "VARCHAR(13)" },
        { tables::Job, 13, "Paperlength", "INTEGER" },
        { tables::Job, 26, "CMYK", "SMALLINT" },
        { tables::Job, 39, "Paper", "VARCHAR(20)" },
        { tables::Job, 50, "Smooth", "SMALLINT" },
        { tables::Job, 51, "Selected", "VARCHAR(1)" },
        { tables::Job, 55, "Timer4", "INTEGER" },
        { tables::Job, 60, "FieldMemo5", "VARCHAR(30)" },
        { tables::Job, 61, "InfoAll", "VARCHAR(200)" },
        { tables::FavJob, 0, "Nr", "INTEGER" },
        { tables::FavJob, 55, "Timer4", "INTEGER" },
        { tables::Measurement, 0, "MK", "SMALLINT" },
        { tables::Measurement, 1, "BogenNr", "INTEGER" },
        { tables::Measurement, 17, "CH14", "SMALLINT" },
        { tables::Measurement, 22, "datetime", "TIMESTAMP" },
        { tables::Measurement, 26, "prealarm", "SMALLINT" },
        { tables::Strip, 1, "StripName", "VARCHAR(20)" },
        { tables::Strip, 7, "Enabled", "BOOLEAN" },
        { tables::Trigdef, 8, "Delay", "INTEGER" },
        { tables::Paper, 3, "AvCount", "SMALLINT" },
        { tables::MFError, 1, "Comment", "VARCHAR(200)" },
        { tables::L1, 3, "lang", "INTEGER" },
        { tables::L2, 1, "text", "TEXT" },
        { tables::Params, 2, "Pos", "INTEGER" },
        { tables::mfp, 2, "tingroup", "VARCHAR(20)" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.table.name) + "." + c.name);
        // Checks the position is in range before the column is read, so a short catalogue fails
        // here instead of reading past the end.
        ASSERT_LT(static_cast<std::size_t>(c.position), c.table.columns.size());
        EXPECT_STREQ(c.table.columns[static_cast<std::size_t>(c.position)].name, c.name);
        EXPECT_STREQ(c.table.columns[static_cast<std::size_t>(c.position)].type, c.type);
    }
    EXPECT_EQ(tables::Measurement.columns.size(), static_cast<std::size_t>(kMeasurementColumnCount));
    EXPECT_EQ(tables::Strip.columns.size(), 8u);
    EXPECT_EQ(tables::Trigdef.columns.size(), 10u);
    // FavJob repeats Job's first 56 columns, names and types, apart from Nr.
    for (std::size_t i = 1; i < tables::FavJob.columns.size(); ++i) {
        EXPECT_STREQ(tables::FavJob.columns[i].name, tables::Job.columns[i].name);
        EXPECT_STREQ(tables::FavJob.columns[i].type, tables::Job.columns[i].type);
    }
}

TEST_F(TTinDataDmTest, JobRowsGetNumbersAndBoundValuesRoundTrip)
{
    TTinDataDm dm(ctx);
    ASSERT_TRUE(dm.create());
    // The quote, semicolon and comment marks must pass through bound values unchanged and match in
    // the where clause.
    const QString name = QStringLiteral("O'Neil; drop table Job --");
    for (int i = 0; i < 2; ++i) {
        QSqlQuery q(dm.db());
        ASSERT_TRUE(q.prepare(QStringLiteral("insert into Job (Job, Code, Log) values (?, ?, ?)")));
        q.addBindValue(name);
        // Gives the codes 261213_010200 and 261213_010201 for the two rows.
        q.addBindValue(QStringLiteral("261213_01020%1").arg(i));
        q.addBindValue(QStringLiteral("-1"));
        ASSERT_TRUE(q.exec());
    }
    QSqlQuery q(dm.db());
    ASSERT_TRUE(q.prepare(QStringLiteral("select Nr, Job from Job where Job=? order by Nr desc")));
    q.addBindValue(name);
    ASSERT_TRUE(q.exec());
    ASSERT_TRUE(q.next());
    // Nr is autoincrement in a fresh table, so the two rows get 1 and 2; ordering by Nr descending
    // puts 2 first.
    EXPECT_EQ(q.value(0).toInt(), 2);
    EXPECT_EQ(q.value(1).toString(), name);
}

TEST_F(TTinDataDmTest, OldJobTablesGainExactlyTheMissingFieldsOnce)
{
    const QString data = home.file(QStringLiteral("plant/Data/"));
    // The 51-column tables have one row each, and the settings point at them before create() runs.
    writeOldJobTables(data);
    ASSERT_TRUE(settings.setNexodata(data));
    ASSERT_TRUE(settings.setNexomeas(home.file(QStringLiteral("plant/Meas/"))));
    QDir().mkpath(home.file(QStringLiteral("plant/Meas")));

    QStringList jobColumns;
    // Two starts: the first adds the missing columns, and the second must find the table complete
    // and add nothing twice, so the list still equals the catalogue.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        TTinDataDm dm(ctx);
        ASSERT_TRUE(dm.create()) << dm.lastError().toStdString();
        EXPECT_FALSE(ctx.flags.databaseMissing);
        jobColumns = TTinDataDm::tableColumns(dbname::Data, QStringLiteral("Job"));
        EXPECT_EQ(jobColumns, columnNames(tables::Job));
        EXPECT_EQ(
            TTinDataDm::tableColumns(dbname::Data, QStringLiteral("FavJob")), columnNames(tables::FavJob));
        for (const char *table : { "Job", "FavJob" }) {
            QSqlQuery q(dm.db());
            // Selecting Timer1 fails unless that column was added, even though its value is not
            // checked.
            ASSERT_TRUE(q.exec(QStringLiteral("select Nr, Job, Code, Sysref1, Selected, Timer1 from %1")
                                   .arg(QLatin1String(table))));
            ASSERT_TRUE(q.next());
            EXPECT_EQ(q.value(0).toInt(), 7);
            EXPECT_EQ(q.value(1).toString(), QStringLiteral("Old job"));
            EXPECT_EQ(q.value(2).toString(), QStringLiteral("260101_120000"));
            EXPECT_EQ(q.value(3).toString(), QStringLiteral("120\r\n0\r\n"));
            // Selected is new, so the old row has no value in it; the row itself, with Nr 7, must
            // survive the upgrade.
            EXPECT_TRUE(q.value(4).isNull());
            EXPECT_FALSE(q.next());
        }
        // The other catalogue tables of an existing installation are added beside.
        EXPECT_TRUE(TTinDataDm::tableExists(dbname::Data, QStringLiteral("Params")));
    }
}

TEST_F(TTinDataDmTest, PartlyUpgradedJobTableGetsOnlyTheRest)
{
    const QString data = home.file(QStringLiteral("Data2/"));
    // Fifty-three columns run to position 52, so Selected (51) and Timer1 (52) are there already,
    // and only the columns after them must be added.
    writeOldJobTables(data, 53); // has Selected and Timer1
    ASSERT_TRUE(settings.setNexodata(data));
    TTinDataDm dm(ctx);
    ASSERT_TRUE(dm.create()) << dm.lastError().toStdString();
    EXPECT_EQ(TTinDataDm::tableColumns(dbname::Data, QStringLiteral("Job")), columnNames(tables::Job));
}

TEST_F(TTinDataDmTest, OnlyEmptyFolderSettingsTakeTheDefaults)
{
    const QString plantData = home.file(QStringLiteral("plant/Data/"));
    const QString plantMeas = home.file(QStringLiteral("plant/Meas/"));
    // The plant folder holds complete 62-column job tables, so it counts as an existing data
    // folder.
    writeOldJobTables(plantData, 62);
    QDir().mkpath(plantMeas);
    const QString defaultData = programFolder() + QStringLiteral("Data/");
    const QString defaultMeas = programFolder() + QStringLiteral("Meas/");
    struct Case {
        QString data, meas; // stored before the start
        QString expectedData, expectedMeas;
    };
    // A stored folder is kept; only an empty setting is replaced by the default under the program
    // folder, and that default is then stored.
    const Case cases[] = {
        { plantData, {}, plantData, defaultMeas },
        { {}, plantMeas, defaultData, plantMeas },
        { {}, {}, defaultData, defaultMeas },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.data + QLatin1Char('|') + c.meas).toStdString());
        ASSERT_TRUE(settings.setNexodata(c.data));
        ASSERT_TRUE(settings.setNexomeas(c.meas));
        TTinDataDm dm(ctx);
        EXPECT_TRUE(dm.create()) << dm.lastError().toStdString();
        EXPECT_EQ(settings.nexodata(), c.expectedData);
        EXPECT_EQ(settings.nexomeas(), c.expectedMeas);
        EXPECT_EQ(dm.folder(dbname::Data), c.expectedData);
        EXPECT_EQ(dm.folder(dbname::Meas), c.expectedMeas);
    }
}

TEST_F(TTinDataDmTest, MissingDataFolderSetsTheFlagAndLogs)
{
    struct Case {
        const char *label;
        bool createFolder;
        bool withJobTable;
        bool measFolderExists;
        bool writable;
    };
    // Three ways a data folder counts as missing: no folder at all, a folder without a Job table,
    // or a measurement folder that does not exist. The probe reports writable in every case.
    const Case cases[] = {
        { "folder missing", false, false, true, true },
        { "no job table", true, false, true, true },
        { "measurement folder missing", true, true, false, true },
    };
    int run = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const QString data = home.file(QStringLiteral("d%1/Data/").arg(run));
        // The post-increment leaves both paths on the same number: the first pass uses d0/Data/
        // and d0/Meas/, and the next pass uses d1.
        const QString meas = home.file(QStringLiteral("d%1/Meas/").arg(run++));
        if (c.createFolder)
            QDir().mkpath(data);
        if (c.withJobTable)
            writeOldJobTables(data, 62);
        if (c.measFolderExists)
            QDir().mkpath(meas);
        ASSERT_TRUE(settings.setNexodata(data));
        ASSERT_TRUE(settings.setNexomeas(meas));
        // The log size is taken before the start so each case must add at least one line of its
        // own.
        const qsizetype logged = errlogLines().size();
        const FixedProbe probe(c.writable);
        TTinDataDm dm(ctx, probe);
        EXPECT_FALSE(dm.create());
        EXPECT_TRUE(ctx.flags.databaseMissing);
        EXPECT_GT(errlogLines().size(), logged);
        // No catalogue table is created in a folder counted as missing.
        EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("Strip.DB")));
        // The language database is set up all the same.
        EXPECT_TRUE(TTinDataDm::tableExists(dbname::Lang, QStringLiteral("L2")));
    }
}

// A data folder that is there but cannot be written is no missing database: it is reported with
// the folder and the reason, its setting stays, and no table is made anywhere in its place.
TEST_F(TTinDataDmTest, UnwritableDataFolderIsReportedAndKept)
{
    const QString data = home.file(QStringLiteral("ro/Data/"));
    const QString meas = home.file(QStringLiteral("ro/Meas/"));
    writeOldJobTables(data, 62);
    QDir().mkpath(meas);
    ASSERT_TRUE(settings.setNexodata(data));
    ASSERT_TRUE(settings.setNexomeas(meas));
    // The probe claims the folder cannot be written; root could write there, so a real unwritable
    // folder cannot be made here.
    const FixedProbe readOnly(false);
    TTinDataDm dm(ctx, readOnly);
    EXPECT_FALSE(dm.create());
    // Unlike a missing folder, an unwritable one leaves databaseMissing unset.
    EXPECT_FALSE(ctx.flags.databaseMissing);
    EXPECT_TRUE(dm.lastError().contains(data)) << dm.lastError().toStdString();
    EXPECT_TRUE(dm.lastError().contains(QStringLiteral("cannot be written")));
    EXPECT_TRUE(errlogLines().join('\n').contains(data));
    EXPECT_EQ(settings.nexodata(), data);
    EXPECT_EQ(settings.nexomeas(), meas);
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("Strip.DB")));
    // No default Data folder is created under the home in place of the refused one.
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("Data"))));
    EXPECT_TRUE(TTinDataDm::tableExists(dbname::Lang, QStringLiteral("L2")));
}

// The same on a read-only mount, where even the superuser cannot write.
TEST_F(TTinDataDmTest, ReadOnlyDataFolderOnDisk)
{
    // On the first run no folder is mounted: it prepares a complete data folder and runs this same
    // test again. The command binds the folder onto itself and remounts it read-only, with $1 as
    // the folder's path.
    if (test::mountedFolder().isEmpty()) {
        QTemporaryDir place;
        writeOldJobTables(place.path() + QStringLiteral("/"), 62);
        const auto run = test::runCurrentTestInMountNamespace(
            QStringLiteral("mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\""), place.path());
        // Skips when the inner run cannot be made, and otherwise passes only if the inner run
        // exits with 0.
        if (!run.skipReason.isEmpty())
            GTEST_SKIP() << run.skipReason.toStdString();
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        return;
    }
    // Inside the inner run, the read-only mount is the data folder.
    const QString data = test::mountedFolder() + QStringLiteral("/");
    ASSERT_TRUE(settings.setNexodata(data));
    // No probe is given here, so writing is checked on the real folder, and the error carries the
    // system's own reason.
    TTinDataDm dm(ctx);
    EXPECT_FALSE(dm.create());
    EXPECT_FALSE(ctx.flags.databaseMissing);
    EXPECT_TRUE(dm.lastError().contains(data)) << dm.lastError().toStdString();
    EXPECT_TRUE(dm.lastError().contains(QStringLiteral("Read-only file system")))
        << dm.lastError().toStdString();
    EXPECT_EQ(settings.nexodata(), data);
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("Data"))));
}

TEST_F(TTinDataDmTest, SimulationDatabaseFollowsItsSetting)
{
    {
        TTinDataDm dm(ctx);
        ASSERT_TRUE(dm.create());
        // With no simulation setting, no Sim connection is opened.
        EXPECT_FALSE(QSqlDatabase::contains(QLatin1String(dbname::Sim)));
    }
    // The folder name has a space and the table name starts with a digit.
    const QString simFile = home.file(QStringLiteral("Demo DB/5 Colors.DB"));
    QDir().mkpath(home.file(QStringLiteral("Demo DB")));
    ASSERT_TRUE(TTinDataDm::createTableFile(simFile, measurementTableSql(QStringLiteral("5 Colors"))));
    ASSERT_TRUE(settings.setNexosim(simFile));
    TTinDataDm dm(ctx);
    ASSERT_TRUE(dm.create()) << dm.lastError().toStdString();
    // folder(Sim) is the directory of the configured file, with a trailing slash.
    EXPECT_EQ(dm.folder(dbname::Sim), home.file(QStringLiteral("Demo DB/")));
    EXPECT_EQ(
        TTinDataDm::tableColumns(dbname::Sim, QStringLiteral("5 Colors")).size(), kMeasurementColumnCount);
}

TEST_F(TTinDataDmTest, MeasurementTableFilesUseTheSharedLayout)
{
    TTinDataDm dm(ctx);
    ASSERT_TRUE(dm.create());
    const QString path = dm.folder(dbname::Meas) + QStringLiteral("261213_010203.DB");
    ASSERT_TRUE(TTinDataDm::createTableFile(path, measurementTableSql(QStringLiteral("261213_010203"))));
    QString error;
    // A second create on an existing file fails and fills the error text.
    EXPECT_FALSE(TTinDataDm::createTableFile(path, measurementTableSql(QStringLiteral("x")), &error));
    EXPECT_FALSE(error.isEmpty());
    // The file name without .DB becomes the table name; it starts with a digit, so the insert
    // below must quote it.
    ASSERT_TRUE(TTinDataDm::attachTable(dbname::Meas, path, QStringLiteral("meas"), &error))
        << error.toStdString();
    EXPECT_EQ(TTinDataDm::tableColumns(dbname::Meas, QStringLiteral("261213_010203")),
        columnNames(tables::Measurement));
    QSqlQuery q(dm.dbMeas());
    ASSERT_TRUE(q.prepare(
        QStringLiteral("insert into \"261213_010203\" (MK, BogenNr, FeldNr, CH0) values (?,?,?,?)")));
    // Binds 3, 123456, 12 and 4095 to MK, BogenNr, FeldNr and CH0 in that order.
    for (int v : { 3, 123456, 12, 4095 })
        q.addBindValue(v);
    ASSERT_TRUE(q.exec());
    // Attaching a file that does not exist fails and must not create the file.
    EXPECT_FALSE(TTinDataDm::attachTable(
        dbname::Meas, dm.folder(dbname::Meas) + QStringLiteral("none.DB"), QStringLiteral("none")));
    EXPECT_FALSE(QFileInfo::exists(dm.folder(dbname::Meas) + QStringLiteral("none.DB")));
}

TEST_F(TTinDataDmTest, AddFieldRefusesUnknownTablesAndTypes)
{
    TTinDataDm dm(ctx);
    ASSERT_TRUE(dm.create());
    // An unknown table is refused with that exact message in lastError().
    EXPECT_FALSE(dm.AddField(dbname::Data, QStringLiteral("NoSuchTable"), { QStringLiteral("X"), 1, 10 }));
    EXPECT_EQ(dm.lastError(), QStringLiteral("Table must be opened!"));
    // The field is given as name, type code and size. Type code 7 and a 40-character name are
    // refused, while type 5 with size 0 is accepted.
    EXPECT_FALSE(dm.AddField(dbname::Data, QStringLiteral("Paper"), { QStringLiteral("X"), 7, 0 }));
    EXPECT_FALSE(dm.AddField(dbname::Data, QStringLiteral("Paper"), { QString(40, QLatin1Char('a')), 1, 5 }));
    ASSERT_TRUE(dm.AddField(dbname::Data, QStringLiteral("Paper"), { QStringLiteral("Extra"), 5, 0 }));
    // The table is named in lower case here and still found; the new column is added last.
    EXPECT_EQ(
        TTinDataDm::tableColumns(dbname::Data, QStringLiteral("paper")).last(), QStringLiteral("Extra"));
}
