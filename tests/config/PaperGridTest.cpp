/*
 * Tests PaperGrid, a grid whose column 0 holds the row number and columns 1 to 4 the name and
 * three values. validate marks invalid cells and reports one message number. Column 2 must lie in
 * 1..15 and be below column 3, and column 4 must lie in 3..8. Rows without a name are not checked.
 * save replaces the Paper table with the named rows and renumbers them, and load reads them back.
 */
#include "PaperGrid.h"

#include "ConfigTestSupport.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace tintor;

namespace
{

// Fills columns 1 to 4 of each row from the tuple and leaves column 0, the row number, to the
// grid.
PaperGrid gridOf(std::initializer_list<std::array<const char *, 4>> rows)
{
    PaperGrid grid;
    int r = 0;
    for (const auto &row : rows) {
        for (int c = 0; c < 4; ++c)
            grid.setCell(r, c + 1, QString::fromLatin1(row[static_cast<size_t>(c)]));
        ++r;
    }
    return grid;
}

struct RefusalCase {
    const char *name;
    std::array<const char *, 4> row;
    int message;
    // The grid column of the cell that must come out marked invalid.
    int redColumn;
};

class PaperRefusal : public ::testing::TestWithParam<RefusalCase>
{
};

} // namespace

// The first row is valid in every case, so its column 2 must stay valid.
TEST_P(PaperRefusal, RowIsRefusedWithItsMessage)
{
    const RefusalCase &c = GetParam();
    const PaperGrid grid = gridOf({ { "Coated", "3", "8", "4" }, c.row });
    const PaperGrid::Validation v = grid.validate();
    EXPECT_FALSE(v.valid);
    EXPECT_EQ(v.message, c.message);
    EXPECT_FALSE(v.cellValid[1][static_cast<size_t>(c.redColumn)]);
    EXPECT_TRUE(v.cellValid[0][2]);
}

// The case names become the test names. Column 2 is refused when it equals column 3 or lies
// outside 1..15 (0 and 16). Column 4 is refused outside 3..8 (2 and 9).
INSTANTIATE_TEST_SUITE_P(Substrate, PaperRefusal,
    ::testing::Values(RefusalCase { "equal", { "Uncoated", "5", "5", "4" }, 98, 2 },
        RefusalCase { "alarm16", { "Uncoated", "16", "20", "4" }, 104, 2 },
        RefusalCase { "alarm0", { "Uncoated", "0", "20", "4" }, 104, 2 },
        RefusalCase { "average9", { "Uncoated", "5", "10", "9" }, 105, 4 },
        RefusalCase { "average2", { "Uncoated", "5", "10", "2" }, 105, 4 }),
    [](const auto &info) { return std::string(info.param.name); });

// The nameless row holds 99 and "x" yet passes, because rows without a name are skipped. The
// values 1, 15, 3 and 8 sit on the range borders.
TEST(PaperGrid, ValidRowsAndRowsWithoutNamePass)
{
    const PaperGrid grid
        = gridOf({ { "Coated", "1", "2", "3" }, { "", "99", "x", "" }, { "Film", "15", "30", "8" } });
    const PaperGrid::Validation v = grid.validate();
    EXPECT_TRUE(v.valid);
    EXPECT_EQ(v.message, 0);
}

// Empty text and "-" count as not a number. Such cells only turn invalid and give message 0.
TEST(PaperGrid, TextThatIsNotANumberOnlyTurnsRed)
{
    const PaperGrid::Validation v
        = gridOf({ { "Coated", "abc", "8", "4" }, { "Film", "4", "", "-" } }).validate();
    EXPECT_FALSE(v.valid);
    EXPECT_EQ(v.message, 0);
    EXPECT_FALSE(v.cellValid[0][2]);
    EXPECT_FALSE(v.cellValid[1][3]);
    EXPECT_FALSE(v.cellValid[1][4]);
}

TEST(PaperGrid, OrderCheckStopsAfterTheFirstInvalidCell)
{
    // Row 1 is invalid, so the alarm/pre-alarm order of row 2 is no longer checked.
    const PaperGrid::Validation v = gridOf({ { "A", "3", "8", "9" }, { "B", "7", "7", "4" } }).validate();
    EXPECT_EQ(v.message, 105);
    EXPECT_TRUE(v.cellValid[1][2]);
}

// When several messages apply, 98 wins over 104 and 104 over 105. In the first grid, row A's
// invalid column 4 stops the order check, but row B's range check still gives 104.
TEST(PaperGrid, MessageOrderIs98Then104Then105)
{
    EXPECT_EQ(gridOf({ { "A", "3", "8", "9" }, { "B", "16", "20", "4" } }).validate().message, 104);
    EXPECT_EQ(gridOf({ { "A", "9", "8", "4" }, { "B", "16", "20", "9" } }).validate().message, 98);
}

// The old row is removed and the all-empty row is dropped. Film moves up to row 1 and gets the
// number 2.
TEST(PaperGrid, SaveReplacesTheTableAndDropsEmptyRows)
{
    QSqlDatabase db = test::configDatabase();
    QSqlQuery(db).exec(QStringLiteral("insert into Paper values ('Old',1,2,3)"));
    PaperGrid grid = gridOf({ { "Coated", "3", "8", "4" }, { "", "", "", "" }, { "Film", "2", "6", "5" } });
    ASSERT_TRUE(grid.save(db));
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.cell(1, 0), QStringLiteral("2"));
    EXPECT_EQ(grid.cell(1, 1), QStringLiteral("Film"));

    PaperGrid loaded;
    ASSERT_TRUE(loaded.load(db));
    ASSERT_EQ(loaded.rowCount(), 2);
    EXPECT_EQ(loaded.cell(0, 1), QStringLiteral("Coated"));
    EXPECT_EQ(loaded.cell(1, 3), QStringLiteral("6"));
    EXPECT_EQ(loaded.cell(1, 0), QStringLiteral("2"));
    EXPECT_EQ(loaded.paperNames(), (QStringList { QStringLiteral("Coated"), QStringLiteral("Film") }));
}

// A name with quotes and SQL text round-trips unchanged through save and load.
TEST(PaperGrid, NameWithApostropheIsStoredAsTyped)
{
    QSqlDatabase db = test::configDatabase();
    PaperGrid grid = gridOf({ { "Kid's paper'); drop table Paper; --", "3", "8", "4" } });
    ASSERT_TRUE(grid.save(db));
    PaperGrid loaded;
    ASSERT_TRUE(loaded.load(db));
    EXPECT_EQ(loaded.cell(0, 1), QStringLiteral("Kid's paper'); drop table Paper; --"));
}

// With the table gone, save returns false with an error text and keeps the grid's rows, and load
// fails as well.
TEST(PaperGrid, SaveFailureLeavesGridAndReportsIt)
{
    QSqlDatabase db = test::configDatabase();
    QSqlQuery(db).exec(QStringLiteral("drop table Paper"));
    PaperGrid grid = gridOf({ { "Coated", "3", "8", "4" } });
    QString error;
    EXPECT_FALSE(grid.save(db, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(grid.rowCount(), 1);
    PaperGrid loaded;
    EXPECT_FALSE(loaded.load(db, &error));
}

// Leaving a nameless row clears its values but keeps its number.
TEST(PaperGrid, LeavingARowWithoutNameClearsIt)
{
    PaperGrid grid = gridOf({ { "", "3", "8", "4" } });
    grid.leaveRow(0);
    EXPECT_TRUE(grid.cell(0, 2).isEmpty());
    EXPECT_EQ(grid.cell(0, 0), QStringLiteral("1"));
}
