/*
 * These tests cover the trigger grid's conversion between stored lengths and the shown unit, its
 * loading, saving and validation, and its add and remove limits. They also cover the strip grid's
 * rules for trigger fields and names. Stored values behave as hundredths of a millimetre: in inch
 * mode a cell shows the value divided by 2.54 and rounded, and saving multiplies back. Only
 * recordsToSave gives values for storage, and it marks every failing cell red.
 */
#include "TriggerGridModel.h"

#include "StripGridModel.h"

#include <gtest/gtest.h>

using namespace tintor;

namespace
{

// The second record uses the highest Patch Count, 64, and non-zero values in every length column.
std::vector<TriggerGridModel::Values> storedTriggers()
{
    return { { 1, 10, 1000, 0, 0, 0, 0, 500, 0 }, { 2, 64, 2540, 254, 1, 2, 3, 127, 8000 } };
}

} // namespace

TEST(TriggerGrid, InchUnitShowsMilAndStoresBackRounded)
{
    // Example: 1000 / 2.54 = 393.7 shows as 394, and 394 * 2.54 = 1000.76 stores back as 1001. 1 /
    // 2.54 = 0.39 shows as 0.
    struct Case {
        int stored;
        int shown;
        int storedBack;
    } cases[] = { { 1000, 394, 1001 }, { 2540, 1000, 2540 }, { 254, 100, 254 }, { 127, 50, 127 }, { 1, 0, 0 },
        { 0, 0, 0 } };
    for (const Case &c : cases) {
        EXPECT_EQ(TriggerGridModel::toDisplay(c.stored, true), c.shown) << c.stored;
        EXPECT_EQ(TriggerGridModel::toStored(QString::number(c.shown), true), c.storedBack) << c.stored;
        // In the millimetre unit the shown number is the stored number itself.
        EXPECT_EQ(TriggerGridModel::toDisplay(c.stored, false), c.stored);
    }
    // millimetre unit: decimals are rounded, halves to even
    EXPECT_EQ(TriggerGridModel::toStored(QStringLiteral("12.5"), false), 12);
    EXPECT_EQ(TriggerGridModel::toStored(QStringLiteral("13.5"), false), 14);
    EXPECT_EQ(TriggerGridModel::toStored(QStringLiteral("x1"), false), std::nullopt);
}

TEST(TriggerGrid, LoadConvertsLengthsAndSaveConvertsBack)
{
    TriggerGridModel grid;
    grid.setInchUnit(true);
    grid.load(storedTriggers());
    ASSERT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.cell(0, 0), QStringLiteral("1"));
    EXPECT_EQ(grid.cell(0, 1), QStringLiteral("10"));
    // Delay 8000 shows as 8000 / 2.54 = 3149.6, rounded to 3150.
    EXPECT_EQ(grid.cell(0, 2), QStringLiteral("394"));
    EXPECT_EQ(grid.cell(1, 8), QStringLiteral("3150"));
    EXPECT_FALSE(grid.modified());
    // Each length header has the unit on a second line after "\r\n".
    EXPECT_EQ(grid.headers()[2], QStringLiteral("Dist. 1\r\nmil"));
    EXPECT_EQ(grid.headers()[1], QStringLiteral("Patch Count"));

    // Surrounding spaces are accepted, and any change sets the modified flag.
    grid.setCell(1, 3, QStringLiteral(" 200 "));
    EXPECT_TRUE(grid.modified());
    const auto saved = grid.recordsToSave();
    ASSERT_TRUE(saved);
    // The untouched 1000 comes back as 1001, because saving in mil converts every cell again. 200
    // mil becomes 200 * 2.54 = 508.
    EXPECT_EQ((*saved)[0], (TriggerGridModel::Values { 1, 10, 1001, 0, 0, 0, 0, 500, 0 }));
    EXPECT_EQ((*saved)[1][3], 508);

    TriggerGridModel mm;
    EXPECT_EQ(mm.headers()[8], QStringLiteral("Delay\r\n1/100 mm"));
    mm.load(storedTriggers());
    // In the millimetre unit, loading and saving give back exactly the stored records.
    EXPECT_EQ(*mm.recordsToSave(), storedTriggers());
}

TEST(TriggerGrid, InvalidCellsTurnRedAndSaveFails)
{
    TriggerGridModel grid;
    grid.load(storedTriggers());
    grid.setCell(0, 4, QString()); // Dist. 3 empty
    grid.setCell(1, 7, QStringLiteral("5a")); // not a number
    grid.setCell(1, 0, QStringLiteral("x")); // trigger number must be whole
    // One failing save marks all three bad cells at once.
    EXPECT_FALSE(grid.recordsToSave());
    EXPECT_TRUE(grid.red(0, 4));
    EXPECT_TRUE(grid.red(1, 7));
    EXPECT_TRUE(grid.red(1, 0));
    EXPECT_FALSE(grid.red(0, 3));

    grid.setCell(0, 4, QStringLiteral("7"));
    grid.setCell(1, 7, QStringLiteral("5"));
    grid.setCell(1, 0, QStringLiteral("2"));
    EXPECT_TRUE(grid.recordsToSave());
    EXPECT_FALSE(grid.red(0, 4)); // reset to the window colour

    // Trigger numbers follow the rows: 1, 2, 3 ...
    const struct {
        const char *first, *second;
        bool saved;
        bool firstRed, secondRed;
    } orders[] = { { "1", "2", true, false, false }, { "2", "1", false, true, true },
        { "1", "3", false, false, true }, { "2", "3", false, true, true } };
    // Each trigger number must equal its row position. "2","1" marks both cells, "1","3" marks
    // only the second, and "2","3" marks both.
    for (const auto &o : orders) {
        grid.setCell(0, 0, QLatin1String(o.first));
        grid.setCell(1, 0, QLatin1String(o.second));
        EXPECT_EQ(grid.recordsToSave().has_value(), o.saved) << o.first << "," << o.second;
        EXPECT_EQ(grid.red(0, 0), o.firstRed) << o.first << "," << o.second;
        EXPECT_EQ(grid.red(1, 0), o.secondRed) << o.first << "," << o.second;
    }
}

TEST(TriggerGrid, EmptyTableAddAndDelete)
{
    TriggerGridModel grid;
    grid.load({});
    EXPECT_EQ(grid.rowCount(), 1); // one empty row to type into
    // The empty row cannot be saved.
    EXPECT_FALSE(grid.recordsToSave());

    grid.load(storedTriggers());
    // add returns the index of the new row.
    EXPECT_EQ(grid.add(), 2);
    // an unsaved row is only removed from the grid; a stored one names its table position
    EXPECT_EQ(grid.remove(2), std::nullopt);
    EXPECT_EQ(grid.remove(0), 0);
    EXPECT_EQ(grid.rowCount(), 1);
    // Removing a row does not renumber the rest: the remaining row still shows trigger 2.
    EXPECT_EQ(grid.cell(0, 0), QStringLiteral("2"));
    EXPECT_EQ(grid.remove(0), 0);

    for (int i = 0; i < 99; ++i)
        EXPECT_TRUE(grid.add());
    // After the last stored row is removed the grid holds no rows, so 99 adds give 99 rows.
    EXPECT_EQ(grid.rowCount(), 99);
    EXPECT_TRUE(grid.add()); // 100 data rows + title = 101 grid rows
    EXPECT_FALSE(grid.add());
}

TEST(StripGrid, DuplicateTriggerIsClearedAndOnlyEnabledTriggersAccepted)
{
    StripGridModel strips;
    strips.setEnabledTriggers({ 3, 1, 2 });
    // The enabled triggers come back sorted.
    EXPECT_EQ(strips.enabledTriggers(), (std::vector<int> { 1, 2, 3 }));
    const int row = strips.add();
    EXPECT_TRUE(strips.rows()[row].enabled);
    EXPECT_TRUE(strips.setTrigger(row, 0, 2));
    // Repeating trigger 2 in a second field still returns true, but leaves that field empty.
    EXPECT_TRUE(strips.setTrigger(row, 1, 2));
    EXPECT_EQ(strips.rows()[row].trigger[1], StripGridModel::NoTrigger);
    EXPECT_TRUE(strips.setTrigger(row, 1, 3));
    EXPECT_EQ(strips.rows()[row].trigger[1], 3);
    EXPECT_FALSE(strips.setTrigger(row, 2, 4)); // not in the list
    EXPECT_EQ(strips.rows()[row].trigger[2], StripGridModel::NoTrigger);
    strips.setName(row, QStringLiteral("A name longer than twenty characters"));
    // Names are cut to 20 characters.
    EXPECT_EQ(strips.rows()[row].stripName.size(), 20);
    EXPECT_TRUE(strips.remove(row));
    EXPECT_EQ(strips.rowCount(), 0);
}
