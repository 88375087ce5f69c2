// The service window's strip and trigger pages over the job database's strip store.
#include "ServiceTables.h"

#include "TriggerStripStore.h"
#include "tests/common/JobDatabaseFolder.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace tintor;

namespace
{

// Every test starts from three stored triggers and two strips. dm and createDatabase come from
// JobDatabaseFolder.
class ServiceTablesTest : public ::testing::Test, protected test::JobDatabaseFolder
{
protected:
    void SetUp() override
    {
        // A fatal failure inside a helper does not end SetUp by itself. Wrapping the call makes
        // setup stop there.
        ASSERT_NO_FATAL_FAILURE(createDatabase());
        store = std::make_unique<TriggerStripStore>(dm->db());
        // Fields are in grid column order: trigger numbers 1 to 3, Patch Count 8, 6 and 4, and
        // Patch Length (column 7) 500 for each. The refused-save test checks that length.
        ASSERT_TRUE(store->replaceTriggerRecords({ { 1, 8, 0, 0, 0, 0, 0, 500, 0 },
            { 2, 6, 3000, 0, 0, 0, 0, 500, 0 }, { 3, 4, 6000, 0, 0, 0, 0, 500, 0 } }));
        // Strip 91 uses trigger 1 and strip 92 uses triggers 1, 2 and 3. Zeros are empty trigger
        // fields, as the deleteQuestion texts confirm.
        ASSERT_TRUE(store->replaceStripRows({ { 91, QStringLiteral("One"), { 1, 0, 0, 0, 0 }, true },
            { 92, QStringLiteral("Three"), { 1, 2, 3, 0, 0 }, true } }));
        tables = std::make_unique<ServiceTables>(*store, false);
        ASSERT_TRUE(tables->load());
    }
    // Objects go in reverse order of dependency: the tables refer to the store, and the store uses
    // dm's database.
    void TearDown() override
    {
        tables.reset();
        store.reset();
        dm.reset();
    }
    // Returns -1 when the query fails. The table name is concatenated into the SQL, so only the
    // fixed names used here belong in it.
    int count(const QString &table)
    {
        QSqlQuery q(dm->db());
        return q.exec(QStringLiteral("select count(*) from ") + table) && q.next() ? q.value(0).toInt() : -1;
    }

    std::unique_ptr<TriggerStripStore> store;
    std::unique_ptr<ServiceTables> tables;
};

// Column 7 is Patch Length. The value must pass through the saved table into freshly loaded engine
// tables.
TEST_F(ServiceTablesTest, SavedTriggerReachesTheEngineTablesAtTheNextLoad)
{
    TriggerGridModel &grid = tables->triggers();
    ASSERT_EQ(grid.rowCount(), 3);
    grid.setCell(0, 7, QStringLiteral("777"));
    ASSERT_TRUE(tables->saveTriggers()) << tables->problem().toStdString();
    // A successful save clears the grid's modified flag.
    EXPECT_FALSE(grid.modified());
    StripTables engine;
    ASSERT_TRUE(store->LoadStripTables(engine));
    EXPECT_EQ(engine.stripTrigger(1, 0)->patchLength, 777);
    EXPECT_TRUE(engine.trigger(1)->enabled);
}

// Whatever is wrong with a row, the save names it, marks the cell and leaves the table as it was.
TEST_F(ServiceTablesTest, RefusedTriggerSavesChangeNothing)
{
    // Every case breaks one cell of row 3. "4" breaks the 1, 2, 3 numbering, while "2" repeats row
    // 2's number.
    const struct {
        int column;
        const char *text;
        const char *problem;
    } cases[] = {
        { 0, "0", "\"Trigger no.\" must be a whole number from 1 to 100." },
        { 0, "101", "\"Trigger no.\" must be a whole number from 1 to 100." },
        { 0, "2", "trigger 2 is listed twice." },
        { 0, "4",
            "\"Trigger no.\" must be 3: the triggers are numbered 1, 2, 3 ... in the order of the rows." },
        { 1, "65", "\"Patch Count\" must be a whole number from 1 to 64." },
        { 1, "0", "\"Patch Count\" must be a whole number from 1 to 64." },
        { 4, "", "\"Dist. 3\" is empty." },
        { 7, "65536", "\"Patch Length\" must be a number from 0 to 65535." },
        { 8, "-1", "\"Delay\" must be a number from 0 to 65535." },
    };
    for (const auto &c : cases) {
        // Reloading discards the previous case's bad cell, so each case starts from the stored
        // table.
        ASSERT_TRUE(tables->load());
        TriggerGridModel &grid = tables->triggers();
        grid.setCell(0, 7, QStringLiteral("777"));
        grid.setCell(2, c.column, QString::fromLatin1(c.text));
        EXPECT_FALSE(tables->saveTriggers()) << c.text;
        EXPECT_EQ(tables->problem(), QStringLiteral("Row 3: ") + QString::fromLatin1(c.problem)) << c.text;
        EXPECT_TRUE(grid.red(2, c.column)) << c.text;
        // Row 1's valid 777 is not marked; only the offending cell turns red.
        EXPECT_FALSE(grid.red(0, 7)) << c.text;
        // The table still holds 500 for row 1, so the valid change was not written either: the
        // save is all or nothing.
        EXPECT_EQ((*store->triggerRecords())[0][7], 500) << c.text;
        EXPECT_EQ(count(QStringLiteral("Trigdef")), 3);
    }
}

TEST_F(ServiceTablesTest, DeletingATriggerInUseNamesItsStrips)
{
    EXPECT_EQ(tables->deleteQuestion(QStringLiteral("Delete this trigger?"), 0),
        QStringLiteral("Delete this trigger?\n\nTrigger 1 is measured by strip(s): 91 One, 92 Three."));
    EXPECT_EQ(tables->deleteQuestion(QStringLiteral("Delete this trigger?"), 2),
        QStringLiteral("Delete this trigger?\n\nTrigger 3 is measured by strip(s): 92 Three."));
    // The added row is unsaved and no strip uses it, so its question comes back unchanged.
    ASSERT_TRUE(tables->triggers().add());
    EXPECT_EQ(tables->deleteQuestion(QStringLiteral("Delete this trigger?"), 3),
        QStringLiteral("Delete this trigger?"));

    // Of the stored triggers only the last can go: the ones after another would be renumbered.
    for (int row : { 0, 1 }) {
        EXPECT_FALSE(tables->mayDeleteTrigger(row)) << row;
        EXPECT_FALSE(tables->deleteTrigger(row)) << row;
        EXPECT_TRUE(
            tables->problem().startsWith(QStringLiteral("Only the last trigger (no. 3) can be deleted")))
            << tables->problem().toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("Trigdef")), 3);
    EXPECT_EQ(tables->triggers().rowCount(), 4);

    // An unsaved row only leaves the grid; a stored one leaves the table at once.
    ASSERT_TRUE(tables->deleteTrigger(3));
    EXPECT_EQ(count(QStringLiteral("Trigdef")), 3);
    // Row 2 holds trigger 3, the last stored one, so it is removed from Trigdef at once.
    ASSERT_TRUE(tables->deleteTrigger(2));
    EXPECT_EQ(count(QStringLiteral("Trigdef")), 2);
    EXPECT_EQ(tables->triggers().rowCount(), 2);
    // The strip that measured it can no longer get it.
    EXPECT_FALSE(tables->setStripCell(1, ServiceTables::FirstTriggerColumn + 2, QStringLiteral("3")));
}

TEST_F(ServiceTablesTest, StripChangesAreStoredAtOnceAndRefusedOnesLeaveTheTable)
{
    // The new strip goes into row 2 and gets the next number after 92, with its enabled field set
    // to "1".
    const std::optional<int> row = tables->addStrip();
    ASSERT_EQ(row, 2);
    EXPECT_EQ(tables->stripCell(2, ServiceTables::StripNoColumn), QStringLiteral("93"));
    EXPECT_EQ(tables->stripCell(2, ServiceTables::StripEnabledColumn), QStringLiteral("1"));
    ASSERT_TRUE(tables->setStripCell(2, ServiceTables::StripNameColumn, QStringLiteral("Added")));
    // Trigger 2 has Patch Count 6, which the engine tables show for the new strip's first field.
    ASSERT_TRUE(tables->setStripCell(2, ServiceTables::FirstTriggerColumn, QStringLiteral("2")));
    // The same trigger in a second field of the strip clears that field.
    ASSERT_TRUE(tables->setStripCell(2, ServiceTables::FirstTriggerColumn + 1, QStringLiteral("2")));
    EXPECT_EQ(tables->stripCell(2, ServiceTables::FirstTriggerColumn + 1), QString());
    StripTables engine;
    ASSERT_TRUE(store->LoadStripTables(engine));
    // No save call is made: each setStripCell already reached the table.
    ASSERT_EQ(engine.stripCount(), 3);
    EXPECT_EQ(engine.strip(3)->stripName, QStringLiteral("Added"));
    EXPECT_EQ(engine.stripTrigger(3, 0)->patchCount, 6);

    // Only the non-numeric case's message has no "Row 3: " prefix.
    const struct {
        int column;
        const char *text;
        const char *problem;
    } refused[] = {
        { ServiceTables::StripNoColumn, "91", "Row 3: strip 91 is listed twice." },
        { ServiceTables::StripNoColumn, "0", "Row 3: \"Strip No.\" must be a whole number from 1 to 100." },
        { ServiceTables::StripNoColumn, "x", "\"Strip No.\" must be a whole number from 1 to 100." },
        { ServiceTables::FirstTriggerColumn + 2, "9", "Trigger 9 does not exist or is not enabled." },
    };
    for (const auto &r : refused) {
        EXPECT_FALSE(tables->setStripCell(2, r.column, QString::fromLatin1(r.text))) << r.text;
        EXPECT_EQ(tables->problem(), QString::fromLatin1(r.problem));
        // Both the grid cell and the stored row keep 93 after every refusal.
        EXPECT_EQ(tables->stripCell(2, ServiceTables::StripNoColumn), QStringLiteral("93"));
        EXPECT_EQ((*store->stripRows())[2].stripNo, 93);
    }
    // Deleting row 0 removes strip 91 from the table at once, taking the count from 3 to 2.
    ASSERT_TRUE(tables->deleteStrip(0));
    EXPECT_EQ(count(QStringLiteral("Strip")), 2);
}

} // namespace
