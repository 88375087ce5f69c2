/*
 * Tests ErrorTable::ensure and ErrorTable::load on a named SQLite connection. ensure creates the
 * MFError table file when it is missing, fills an empty table with default texts in the language
 * number given, and leaves a table that already has rows alone. load reads the rows back in table
 * order, and ErrorPriority ranks their severity words. The fixture opens an in-memory connection
 * under a fixed name for each test and removes it afterwards. The last tests go through
 * TTinDataDm, which has to be created before ensure may write anything.
 */
#include "ErrorTable.h"

#include "AlarmRegistry.h"
#include "FileRegistryStore.h"
#include "ProgramFolder.h"
#include "ProgramLogs.h"
#include "Settings.h"
#include "TTinDataDm.h"
#include "TableCatalogue.h"
#include "TestSupport.h"
#include "tests/common/TestContext.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace tintor;
using namespace tintor::test;

namespace
{

class ErrorTableTest : public ::testing::Test
{
protected:
    TempHome home;
    QString connection = QStringLiteral("errortable");
    QString file;

    // The in-memory database only serves as the connection; the table itself lives in
    // Data/MFError.DB in the temporary home, which ensure attaches or creates.
    void SetUp() override
    {
        QDir().mkpath(home.file(QStringLiteral("Data")));
        file = home.file(QStringLiteral("Data/MFError.DB"));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db.open());
    }
    void TearDown() override
    {
        // Passing false looks the connection up without opening it again; it is closed before
        // removeDatabase so the name is free for the next test.
        QSqlDatabase::database(connection, false).close();
        QSqlDatabase::removeDatabase(connection);
    }
};

TEST_F(ErrorTableTest, MissingTableIsCreatedWithTheDefaultsInTheChosenLanguage)
{
    QString error;
    ASSERT_TRUE(ErrorTable::ensure(connection, file, 2, &error)) << error.toStdString();
    const QList<ErrorTableRow> rows = ErrorTable::load(connection, &error);
    // Five default rows, numbered from 1, so rows[1] is entry 2.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[1].nr, 2);
    EXPECT_EQ(rows[1].comment, QStringLiteral("Messkopf ausgefallen"));
    EXPECT_EQ(rows[2].severity, QStringLiteral("Warning"));
    EXPECT_EQ(rows[3].severity, QStringLiteral("Alarm"));
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(ErrorTableTest, EnglishWithoutAKnownLanguageAndExistingRowsStay)
{
    ASSERT_TRUE(ErrorTable::ensure(connection, file, 0));
    QList<ErrorTableRow> rows = ErrorTable::load(connection);
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[3].comment, QStringLiteral("Alarm"));
    EXPECT_EQ(rows[1].comment, QStringLiteral("Measuring head lost"));

    QSqlQuery q(QSqlDatabase::database(connection));
    // With one row gone the table is no longer empty, so a second ensure, even in another
    // language, keeps the four remaining rows instead of adding defaults.
    ASSERT_TRUE(q.exec(QStringLiteral("delete from MFError where Nr = 5")));
    ASSERT_TRUE(ErrorTable::ensure(connection, file, 4));
    EXPECT_EQ(ErrorTable::load(connection).size(), 4);
}

TEST_F(ErrorTableTest, EmptyTableIsFilledAndPlantTextsAreTakenInTableOrder)
{
    // The table file exists but has no rows, which ensure treats like a missing table and fills.
    ASSERT_TRUE(TTinDataDm::createTableFile(file, createTableSql(tables::MFError)));
    ASSERT_TRUE(TTinDataDm::attachTable(connection, file, QStringLiteral("mferror")));
    ASSERT_TRUE(ErrorTable::ensure(connection, file, 6));
    EXPECT_EQ(ErrorTable::load(connection).at(2).comment, QStringLiteral("Prealarma"));

    QSqlQuery q(QSqlDatabase::database(connection));
    ASSERT_TRUE(q.exec(QStringLiteral("delete from MFError")));
    q.prepare(QStringLiteral("insert into MFError (Nr, Comment, Alarm) values (?, ?, ?)"));
    // The rows go in out of number order, and one comment carries quotes and SQL text; bound
    // values keep that text literal.
    const QList<ErrorTableRow> plant { { 7, "Ink low", "Warning" },
        { 1, "Paper break'; drop table MFError;--", "Alarm" }, { 3, "Note", "Info" } };
    for (const ErrorTableRow &r : plant) {
        q.addBindValue(r.nr);
        q.addBindValue(r.comment);
        q.addBindValue(r.severity);
        ASSERT_TRUE(q.exec());
    }
    // load returns the rows in table order, so entry 7 comes first and entry 1 second.
    const QList<ErrorTableRow> rows = ErrorTable::load(connection);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].comment, QStringLiteral("Ink low"));
    EXPECT_EQ(rows[1].comment, QStringLiteral("Paper break'; drop table MFError;--"));
    // Alarm ranks 1, Warning 2 and Info 3.
    EXPECT_EQ(ErrorPriority(rows[0].severity), 2);
    EXPECT_EQ(ErrorPriority(rows[1].severity), 1);
    EXPECT_EQ(ErrorPriority(rows[2].severity), 3);
}

TEST_F(ErrorTableTest, UnreachableFolderGivesAReason)
{
    QString error;
    // The path's folders are never created, so ensure cannot make the file and must report why.
    EXPECT_FALSE(
        ErrorTable::ensure(connection, home.file(QStringLiteral("missing/dir/MFError.DB")), 1, &error));
    EXPECT_FALSE(error.isEmpty());
    // No table was attached, so load returns no rows and fills the error as well.
    EXPECT_TRUE(ErrorTable::load(connection, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(ErrorTableWithoutDataFolder, IsRefusedInsteadOfWrittenWhereTheProgramStarted)
{
    TempHome home;
    test::TestContext context;
    TTinDataDm dm(context); // not created: no data folder known yet
    QString error;
    // The overload that takes TTinDataDm refuses while no data folder is known, and no MFError.DB
    // may appear in the working directory.
    EXPECT_FALSE(ErrorTable::ensure(dm, 1, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("MFError.DB")));
}

} // namespace

namespace
{

// A fresh installation: the database module creates the empty table, the console fills it.
TEST(ErrorTableInstallationTest, FreshInstallationHasWordsForTheConsoleEntries)
{
    TempHome home;
    QDir().mkpath(logFolder());
    {
        test::TestContext context;
        Settings settings = context.settings();
        settings.setLanguage(5);
        TTinDataDm dm(context);
        ASSERT_TRUE(dm.create()) << dm.lastError().toStdString();
        // After dm.create the table exists but is empty; only ensure, with the language from
        // settings, fills it.
        EXPECT_TRUE(ErrorTable::load(QLatin1String(dbname::Data)).isEmpty());
        QString error;
        ASSERT_TRUE(ErrorTable::ensure(dm, settings.language(), &error)) << error.toStdString();
        const QList<ErrorTableRow> rows = ErrorTable::load(QLatin1String(dbname::Data));
        ASSERT_EQ(rows.size(), 5);
        EXPECT_EQ(rows[3].comment, QStringLiteral("Allarme"));
    }
}

} // namespace
