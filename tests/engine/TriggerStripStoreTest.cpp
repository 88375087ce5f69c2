/*
 * Tests the store that writes trigger and strip grids to the job database and loads them into the
 * engine's strip tables. It also checks that a failed write keeps the tables as they were and
 * reports one message number. Each test gets a fresh database from JobDatabaseFolder and builds
 * its own store on the data module's connection. The fixture collects every failureReported
 * message so a test can compare the whole list.
 */
#include "TriggerStripStore.h"

#include "FileRegistryStore.h"
#include "ProgramFolder.h"
#include "ProgramLogs.h"
#include "TTinDataDm.h"
#include "TestSupport.h"
#include "tests/common/JobDatabaseFolder.h"
#include "tests/common/TestContext.h"

#include <QDir>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace tintor;

namespace
{

class TriggerStripStoreTest : public ::testing::Test, protected test::JobDatabaseFolder
{
protected:
    // Message numbers from failureReported, in the order they were emitted.
    QList<int> messages;

    void SetUp() override { ASSERT_NO_FATAL_FAILURE(createDatabase()); }
    // Each store is local to a test body, so it is destroyed before the data module whose
    // connection it uses is released here.
    void TearDown() override { dm.reset(); }
    std::unique_ptr<TriggerStripStore> makeStore()
    {
        auto s = std::make_unique<TriggerStripStore>(dm->db());
        // The lambda captures the fixture, which is why stores must not outlive the test that made
        // them.
        QObject::connect(s.get(), &TriggerStripStore::failureReported,
            [this](int message, const QString &) { messages << message; });
        return s;
    }
};

} // namespace

TEST_F(TriggerStripStoreTest, GridsAreStoredAndLoadedIntoTheEngineTables)
{
    const auto store = makeStore();
    TriggerStripStore &s = *store;
    // the trigger grid saved in inch: entered 394 mil is stored as 1001
    TriggerGridModel grid;
    grid.setInchUnit(true);
    grid.load({});
    // Every one of the nine columns of row 0 is filled before columns 0 to 2 get trigger number 1,
    // value 10 and 394, so no cell of the record is left empty.
    for (int c = 0; c < 9; ++c)
        grid.setCell(0, c, QStringLiteral("0"));
    grid.setCell(0, 0, QStringLiteral("1"));
    grid.setCell(0, 1, QStringLiteral("10"));
    grid.setCell(0, 2, QStringLiteral("394"));
    ASSERT_TRUE(grid.add());
    // The row created by add() gets 2 to 10 in columns 0 to 8, so it is trigger 2 with 3 in column
    // 1 and 4 in column 2.
    for (int c = 0; c < 9; ++c)
        grid.setCell(1, c, QStringLiteral("%1").arg(c + 2));
    const auto records = grid.recordsToSave();
    ASSERT_TRUE(records);
    ASSERT_TRUE(s.replaceTriggerRecords(*records));
    EXPECT_EQ((*s.triggerRecords())[0][2], 1001);

    StripGridModel strips;
    // The enabled numbers come from column 0 of the two stored records.
    strips.setEnabledTriggers(s.enabledTriggerNumbers());
    EXPECT_EQ(strips.enabledTriggers(), (std::vector<int> { 1, 2 }));
    const int row = strips.add();
    strips.setStripNo(row, 7);
    strips.setName(row, QStringLiteral("Front"));
    // Slot 0 refers to trigger 2 and slot 1 to trigger 1; the other three of the five slots stay
    // 0.
    strips.setTrigger(row, 0, 2);
    strips.setTrigger(row, 1, 1);
    ASSERT_TRUE(s.replaceStripRows(strips.rows()));
    const auto back = s.stripRows();
    ASSERT_TRUE(back && back->size() == 1);
    EXPECT_EQ((*back)[0].trigger, (std::array<int, 5> { 2, 1, 0, 0, 0 }));

    // a strip's trigger field holding text becomes 0 in memory
    QSqlQuery q(dm->db());
    ASSERT_TRUE(q.exec(QStringLiteral("update Strip set TriggerNo3 = 'x'")));
    StripTables tables;
    ASSERT_TRUE(s.LoadStripTables(tables));
    ASSERT_EQ(tables.triggerCount(), 2);
    ASSERT_EQ(tables.stripCount(), 1);
    EXPECT_EQ(tables.strip(1)->stripNo, 7);
    EXPECT_EQ(tables.strip(1)->stripName, QStringLiteral("Front"));
    EXPECT_EQ(tables.strip(1)->triggerNo[2], 0);
    EXPECT_TRUE(tables.trigger(1)->enabled);
    // Slot 0 of strip 1 is trigger 2, whose column 1 holds 3.
    EXPECT_EQ(tables.stripTrigger(1, 0)->patchCount, 3);
    // The offset of slot 2 adds the patch counts of the slots before it: 3 for trigger 2 plus 10
    // for trigger 1.
    EXPECT_EQ(tables.PatchOffset(1, 2), 3 + 10);

    // deleting the stored record at table position 0
    ASSERT_TRUE(s.deleteTriggerAt(0));
    // Two records were stored, so one remains.
    EXPECT_EQ(s.triggerRecords()->size(), 1u);
    // None of the successful calls above emitted a failure.
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(TriggerStripStoreTest, FailuresKeepTheTablesAndReportTheirMessage)
{
    const auto store = makeStore();
    TriggerStripStore &s = *store;
    ASSERT_TRUE(s.replaceTriggerRecords({ { 1, 5, 0, 0, 0, 0, 0, 100, 0 } }));
    // a duplicate trigger number cannot be stored: the table keeps its records
    EXPECT_FALSE(
        s.replaceTriggerRecords({ { 3, 5, 0, 0, 0, 0, 0, 100, 0 }, { 3, 6, 0, 0, 0, 0, 0, 100, 0 } }));
    // Exactly one message for the whole rejected replace, not one per record.
    EXPECT_EQ(messages, QList<int> { 227 });
    ASSERT_EQ(s.triggerRecords()->size(), 1u);
    // The earlier record with trigger number 1 survives, so a failed replace changes nothing.
    EXPECT_EQ((*s.triggerRecords())[0][0], 1);

    messages.clear();
    QSqlQuery q(dm->db());
    // Without the Strip table, loading must fail and report its own message.
    ASSERT_TRUE(q.exec(QStringLiteral("drop table Strip")));
    StripTables tables;
    EXPECT_FALSE(s.LoadStripTables(tables));
    EXPECT_EQ(messages, QList<int> { 228 });
}
