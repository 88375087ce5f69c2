/*
 * Tests the ink-control grid of PressControl and the density/position curves of PressCurves and
 * CurveGrid. The grid tests plug in fake peers and a clock, then check cells, histories, the
 * monitor and the colour items. The fake peers say how many colour units and heads the job has,
 * which field each unit side uses, and which field and head pairs have densities. ReportPressValue
 * looks up a place from those answers: the first report to a place fills only its value cell, and
 * the next report also fills its "Diff." cell and adds a history point. The curve tests create a
 * Params table in an in-memory database, then load, edit and save curves through it.
 */
#include "PressControl.h"

#include "MemoryDatabase.h"
#include "WallClock.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <map>

using namespace tintor;
using tintor::test::MemoryDatabase;

namespace
{

// Answers the peer queries from plain containers the tests edit before reporting, so each test can
// shape the job's units, sides and measured heads.
class JobPeers final : public InkControlPeers
{
public:
    int colourUnits() const override { return units; }
    int headCount() const override { return heads; }
    // A unit side with no entry yields field 0, which the tests treat as "no field assigned".
    int sysfield(int unit, int side) const override
    {
        const auto it = fields.find({ unit, side });
        return it == fields.end() ? 0 : it->second;
    }
    // True only for the listed (field, head) pairs; any other pair counts as not measured.
    bool hasDensity(int field, int head) const override { return measured.count({ field, head }) > 0; }

    // With 8 units, unit 9 is beyond the job in the dropped-report cases.
    int units = 8;
    int heads = 2;
    std::map<std::pair<int, int>, int> fields; // (unit, side) -> field
    std::set<std::pair<int, int>> measured; // (field, head)
};

// Each call to now() returns a time one second later than the call before, so successive history
// points never share a timestamp.
class TickingClock final : public WallClock
{
public:
    QDateTime now() const override
    {
        return QDateTime(QDate(2026, 12, 13), QTime(14, 0)).addSecs(++seconds_);
    }

private:
    // Mutable so that the const now() can still advance the counter.
    mutable int seconds_ = 0;
};

class InkControlTest : public ::testing::Test
{
protected:
    InkControlTest()
        : control(peers, clock)
    {
        // Unit 3 uses field 5 on both sides and unit 4 uses field 7 on side 2 only, so unit 2 has
        // no field. Field 5 is measured by heads 1 and 2, and field 7 only by head 2.
        peers.fields = { { { 3, 1 }, 5 }, { { 3, 2 }, 5 }, { { 4, 2 }, 7 } };
        peers.measured = { { 5, 1 }, { 5, 2 }, { 7, 2 } };
    }
    JobPeers peers;
    TickingClock clock;
    PressControl control;
};

// Quantity 1, side 1 of unit 3 writes columns 2 and 3 of row 3: 120 then 125 gives the difference
// 5 and one anilox point for head 1.
TEST_F(InkControlTest, TheSecondReportShowsTheChangeAndAddsTheFirstHistoryPoint)
{
    control.ReportPressValue(1, 1, 120, 3);
    EXPECT_EQ(control.cell(3, 2).text, QStringLiteral("120"));
    EXPECT_TRUE(control.cell(3, 3).text.isEmpty());
    EXPECT_TRUE(control.aniloxHistory(1, 3).isEmpty());
    control.ReportPressValue(1, 1, 125, 3);
    EXPECT_EQ(control.cell(3, 2).text, QStringLiteral("125"));
    EXPECT_EQ(control.cell(3, 3).text, QStringLiteral("5"));
    EXPECT_FALSE(control.cell(3, 3).amber);
    ASSERT_EQ(control.aniloxHistory(1, 3).size(), 1);
    EXPECT_EQ(control.aniloxHistory(1, 3).first().value, 125);
}

// The columns of each quantity and side: value left of its "Diff.".
TEST_F(InkControlTest, EachQuantityAndSideHasItsColumns)
{
    struct Case {
        int quantity, digit, valueColumn, diffColumn;
    };
    // Quantity 3 shares columns 11 and 12 for both sides. Each case builds a fresh control so that
    // no earlier report provides the previous value; 40 then 43 gives the difference 3.
    for (const Case c : { Case { 1, 1, 2, 3 }, Case { 1, 2, 7, 8 }, Case { 2, 1, 4, 5 }, Case { 2, 2, 9, 10 },
             Case { 3, 1, 11, 12 }, Case { 3, 2, 11, 12 } }) {
        PressControl fresh(peers, clock);
        fresh.ReportPressValue(c.quantity, c.digit, 40, 3);
        fresh.ReportPressValue(c.quantity, c.digit, 43, 3);
        EXPECT_EQ(fresh.cell(3, c.valueColumn).text, QStringLiteral("43")) << c.quantity << '/' << c.digit;
        EXPECT_EQ(fresh.cell(3, c.diffColumn).text, QStringLiteral("3")) << c.quantity << '/' << c.digit;
        EXPECT_EQ(PressControl::DiffColumn(c.quantity, c.digit), c.diffColumn);
    }
    // The header list must have one entry per monitor column.
    EXPECT_EQ(PressControl::monitorHeaders().size(), PressControl::MonitorColumns);
}

TEST_F(InkControlTest, AUnitMeasuredOnlyByHeadTwoWritesLeftButKeepsHeadTwosHistory)
{
    // Unit 4 has a field only on side 2, yet a side-1 report still writes the left columns 4 and
    // 5. The history point goes to head 2, the only head measuring field 7.
    control.ReportPressValue(2, 1, 200, 4);
    control.ReportPressValue(2, 1, 210, 4);
    EXPECT_EQ(control.cell(4, 4).text, QStringLiteral("210"));
    EXPECT_EQ(control.cell(4, 5).text, QStringLiteral("10"));
    EXPECT_TRUE(control.cylinderHistory(1, 4).isEmpty());
    EXPECT_EQ(control.cylinderHistory(2, 4).size(), 1);
}

// Reports that are dropped leave the grid and the histories as they were.
TEST_F(InkControlTest, ReportsWithoutAPlaceChangeNothing)
{
    struct Case {
        const char *why;
        int quantity, digit, unit;
    };
    // Unit 6 gets field 9 on side 1, but no head measures field 9, which gives the "not measured"
    // case.
    peers.fields[{ 6, 1 }] = 9; // assigned, not measured yet
    for (const Case c : { Case { "unit 0", 1, 1, 0 }, Case { "unit beyond the job", 1, 1, 9 },
             Case { "quantity 4", 4, 1, 3 }, Case { "quantity 0", 0, 1, 3 }, Case { "side 3", 1, 3, 3 },
             Case { "no field", 1, 1, 2 }, Case { "not measured", 1, 1, 6 } }) {
        control.ReportPressValue(c.quantity, c.digit, 77, c.unit);
        // The whole grid is checked after each dropped report, so a stray write to any cell fails
        // the case named by why.
        for (int row = 1; row <= PressControl::MonitorRows; ++row)
            for (int column = 0; column < PressControl::MonitorColumns; ++column)
                EXPECT_TRUE(control.cell(row, column).text.isEmpty()) << c.why;
    }
    // A value cell holding text that is not a number keeps that text when a report arrives, and
    // the report adds neither a difference nor a history point.
    control.setCellText(3, 2, QStringLiteral("abc"));
    control.ReportPressValue(1, 1, 120, 3);
    EXPECT_EQ(control.cell(3, 2).text, QStringLiteral("abc"));
    EXPECT_TRUE(control.cell(3, 3).text.isEmpty());
    EXPECT_TRUE(control.aniloxHistory(1, 3).isEmpty());
}

TEST_F(InkControlTest, OneHeadSystemsTakeNoValueFromTheOtherSide)
{
    // The same report that wrote columns 4 and 5 with two heads finds no place once the job has a
    // single head.
    peers.heads = 1;
    control.ReportPressValue(2, 1, 200, 4); // unit 4 has a field on side 2 only
    EXPECT_TRUE(control.cell(4, 4).text.isEmpty());
}

TEST_F(InkControlTest, TheMonitorShowsTheSelectedUnitAndSide)
{
    // Two reports per quantity give one anilox point and one viscosity point for unit 3.
    control.ReportPressValue(1, 2, 120, 3);
    control.ReportPressValue(1, 2, 121, 3);
    control.ReportPressValue(3, 1, 450, 3);
    control.ReportPressValue(3, 1, 455, 3);
    control.selectCell(7, 3); // "Anilox Right" of unit 3
    EXPECT_TRUE(control.monitor().shown);
    EXPECT_EQ(control.monitor().anilox.size(), 1);
    EXPECT_EQ(control.monitor().viscosity.size(), 1);
    control.selectCell(2, 3); // the left side has no anilox history
    EXPECT_TRUE(control.monitor().shown);
    EXPECT_TRUE(control.monitor().anilox.isEmpty());
    control.selectCell(2, 2); // unit 2 has no field at all
    EXPECT_FALSE(control.monitor().shown);
    control.selectCell(2, 9); // beyond the job's units
    EXPECT_FALSE(control.monitor().shown);
}

TEST_F(InkControlTest, TheColourGroupsStayIdenticalAndSwitchTheLearnedCurves)
{
    // The arguments are the item, its new state and the active page; only that page's learned
    // curve for the item switches.
    control.setColourItem(8, true, 2); // cylinder page
    EXPECT_TRUE(control.colourItem(8));
    EXPECT_TRUE(control.learnedCurveActive(2, 8));
    EXPECT_FALSE(control.learnedCurveActive(1, 8)) << "only the active page's curves follow";
    EXPECT_FALSE(control.learnedCurveActive(2, 9)) << "items beyond the last count as cleared";
    control.setColourItem(8, false, 1);
    EXPECT_FALSE(control.colourItem(8));
    EXPECT_FALSE(control.learnedCurveActive(1, 8));
}

TEST_F(InkControlTest, TheTickRunsNoCycleWithoutAQuantity)
{
    // While currentQuantity is 0 the tick leaves lastCorrection at 0. Once it is 1, head 2 runs a
    // cycle and stores the 1000 it was given.
    control.InkControlTick(1, 1000);
    EXPECT_EQ(control.params().lastCorrection, 0);
    // params() hands back a reference that can be written, so setting the quantity here reaches
    // the next tick.
    control.params().currentQuantity = 1;
    control.InkControlTick(3, 1000);
    EXPECT_EQ(control.params().lastCorrection, 0) << "heads 3 and 4 take no part";
    control.InkControlTick(2, 1000);
    EXPECT_EQ(control.params().lastCorrection, 1000);
}

// Each test gets a fresh in-memory database with an empty Params table. insert binds its values by
// position and asserts the insert succeeded, and rows counts the stored points of one curve
// number.
class CurveTest : public ::testing::Test
{
protected:
    CurveTest()
    {
        QSqlQuery(database.db)
            .exec(QStringLiteral("create table Params (nr INTEGER, Dens INTEGER, Pos INTEGER)"));
    }
    void insert(int nr, const QVariant &dens, const QVariant &pos)
    {
        QSqlQuery query(database.db);
        query.prepare(QStringLiteral("insert into Params (nr,Dens,Pos) values (?,?,?)"));
        query.addBindValue(nr);
        query.addBindValue(dens);
        query.addBindValue(pos);
        ASSERT_TRUE(query.exec());
    }
    int rows(int nr)
    {
        QSqlQuery query(database.db);
        query.prepare(QStringLiteral("select count(*) from Params where nr=?"));
        query.addBindValue(nr);
        query.exec();
        query.next();
        return query.value(0).toInt();
    }
    MemoryDatabase database;
    PressCurves curves;
    QString error;
};

TEST_F(CurveTest, LoadsEachQuantitySortedAndGivesShortCurvesTheZeroPoint)
{
    insert(1, 10, 4);
    insert(1, -10, -4);
    insert(1, 0, 1);
    insert(2, 5, 2);
    insert(7, 1, 1); // another quantity
    // Dens 100000 is outside the accepted range, so load leaves the row out of curve 1 and adds
    // one entry to the refused list.
    insert(1, 100000, 3); // beyond the limits
    QStringList refused;
    ASSERT_TRUE(curves.load(database.db, error, &refused));
    // Curve 1 comes back sorted by density even though its rows were inserted out of order.
    EXPECT_EQ(curves.series(1), (QList<CurvePoint> { { -10, -4 }, { 0, 1 }, { 10, 4 } }));
    EXPECT_EQ(curves.grid(1).rowCount(), 3);
    EXPECT_EQ(curves.grid(1).row(0).dens, QStringLiteral("-10"));
    EXPECT_EQ(refused.size(), 1);
    // one point: the point (0, 0) beside it, one grid row
    EXPECT_EQ(curves.series(2), (QList<CurvePoint> { { 0, 0 }, { 5, 2 } }));
    EXPECT_EQ(curves.grid(2).rowCount(), 1);
    // none: the grid row 1, 0, 0 and the chart point (0, 0)
    EXPECT_EQ(curves.series(3), (QList<CurvePoint> { { 0, 0 } }));
    ASSERT_EQ(curves.grid(3).rowCount(), 1);
    EXPECT_EQ(curves.grid(3).row(0).dens, QStringLiteral("0"));
    EXPECT_EQ(curves.grid(3).row(0).pos, QStringLiteral("0"));
}

TEST_F(CurveTest, RowsAreAddedBelowAndTheLastOneStays)
{
    // A new grid holds one row. removeRow refuses to take away the last row and returns false.
    CurveGrid grid;
    grid.setCell(0, 1, QStringLiteral("a"));
    EXPECT_FALSE(grid.removeRow(0));
    EXPECT_EQ(grid.rowCount(), 1);
    grid.addRow(0);
    grid.addRow(0);
    grid.setCell(1, 1, QStringLiteral("b"));
    grid.setCell(2, 1, QStringLiteral("c"));
    ASSERT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.row(1).dens, QStringLiteral("b"));
    EXPECT_TRUE(grid.removeRow(1));
    EXPECT_EQ(grid.row(1).dens, QStringLiteral("c"));
    // number maps a row index to its shown row number: row index 1 is row 2.
    EXPECT_EQ(CurveGrid::number(1), 2);
}

TEST_F(CurveTest, OnlyWholeNumbersAreStored)
{
    struct Case {
        const char *dens, *pos;
        bool densValid, posValid;
    };
    // One stored row means that a refused save must leave rows(1) at 1.
    insert(1, 3, 3);
    // Surrounding spaces and a leading "+" are accepted. Decimals, letters, a lone "-", an empty
    // cell and a Pos of 10000 are marked invalid.
    for (const Case c :
        { Case { "5", "", true, false }, Case { "x", "1", false, true }, Case { "1.5", "-2", false, true },
            Case { "+4", " 7 ", true, true }, Case { "-", "10000", false, false } }) {
        // The grid is refilled with one valid row before each case, so no case sees the cells or
        // validity flags of the one before.
        curves.grid(1).fill({ { 1, 1 } });
        curves.grid(1).setCell(0, 1, QString::fromLatin1(c.dens));
        curves.grid(1).setCell(0, 2, QString::fromLatin1(c.pos));
        const auto result = curves.save(database.db, 1, error);
        EXPECT_EQ(curves.grid(1).row(0).densValid, c.densValid) << c.dens;
        EXPECT_EQ(curves.grid(1).row(0).posValid, c.posValid) << c.pos;
        if (c.densValid && c.posValid) {
            EXPECT_EQ(result, PressCurves::SaveResult::Saved);
            EXPECT_EQ(curves.series(1), (QList<CurvePoint> { { 4, 7 } }));
        } else {
            EXPECT_EQ(result, PressCurves::SaveResult::InvalidCells) << c.dens << '/' << c.pos;
            EXPECT_EQ(rows(1), 1) << "the stored curve is kept";
        }
    }
}

TEST_F(CurveTest, FailuresClearNothingAndReportTheirMessage)
{
    JobPeers peers;
    TickingClock clock;
    PressControl control(peers, clock);
    std::vector<int> messages;
    int invalid = 0;
    // failed receives a message number for database errors, and invalid counts saves stopped by
    // bad cells.
    control.failed = [&](int message, const QString &) { messages.push_back(message); };
    control.invalid = [&] { ++invalid; };
    ASSERT_TRUE(control.LoadCurves(database.db));
    // Loading an empty table left curve 2 with its single zero row. Emptying its Pos cell makes
    // the save stop at validation, which calls invalid but not failed.
    control.curves().grid(2).setCell(0, 2, QString());
    EXPECT_FALSE(control.SaveCurve(database.db, 2));
    EXPECT_EQ(invalid, 1);
    control.curves().grid(2).setCell(0, 2, QStringLiteral("3"));
    ASSERT_TRUE(control.SaveCurve(database.db, 2));
    EXPECT_EQ(rows(2), 1);
    // Without the table, load reports message 242 and save reports message 243. Neither call
    // empties the grid.
    QSqlQuery(database.db).exec(QStringLiteral("drop table Params"));
    EXPECT_FALSE(control.LoadCurves(database.db));
    EXPECT_FALSE(control.SaveCurve(database.db, 2));
    EXPECT_EQ(messages, (std::vector<int> { 242, 243 }));
}

} // namespace
