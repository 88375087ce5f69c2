#include "PanelLayout.h"

#include <gtest/gtest.h>

using namespace tintor;

namespace
{

std::array<int, PanelLayout::Units> labels(int width = 15)
{
    std::array<int, PanelLayout::Units> w {};
    w.fill(width);
    return w;
}

} // namespace

struct LinearCase {
    int units;
    int step;
    int x0;
    int width;
};

class LinearLayout : public ::testing::TestWithParam<LinearCase>
{
};

TEST_P(LinearLayout, StepOriginAndWidth)
{
    const LinearCase c = GetParam();
    const PanelLayout layout = LayoutPanels(1, 0, c.units, 1, labels());
    EXPECT_EQ(layout.button[0][0].left(), c.x0);
    EXPECT_EQ(layout.button[0][1].left() - layout.button[0][0].left(), c.step);
    EXPECT_EQ(layout.button[0][0].width(), c.width);
    EXPECT_EQ(layout.deviation[0][0].width(), c.width);
    EXPECT_TRUE(layout.used(1, c.units));
    EXPECT_FALSE(layout.used(2, 1));
    if (c.units < PanelLayout::Units) {
        EXPECT_FALSE(layout.used(1, c.units + 1));
    }
    // Right-Left mirrors the columns.
    const PanelLayout mirrored = LayoutPanels(1, 1, c.units, 1, labels());
    EXPECT_EQ(mirrored.button[0][0].left(), layout.button[0][c.units - 1].left());
}

INSTANTIATE_TEST_SUITE_P(Units, LinearLayout,
    ::testing::Values(LinearCase { 10, 85, 9, 56 }, LinearCase { 12, 70, 434 - 420, 56 },
        LinearCase { 16, 53, 434 - 424, 50 }));

TEST(PanelLayout, EighteenUnitsAreSpacedForAllButOnlySixteenHaveAPanel)
{
    // 850 div 18 = 47, x0 = 434 - round(18 x 47 / 2) = 11, width min(56, 44).
    const PanelLayout layout = LayoutPanels(1, 0, 18, 2, labels());
    for (int h = 1; h <= 2; ++h) {
        EXPECT_EQ(layout.button[h - 1][0].left(), 11);
        EXPECT_EQ(layout.button[h - 1][15].left(), 11 + 15 * 47);
        EXPECT_EQ(layout.button[h - 1][15].width(), 44);
        EXPECT_TRUE(layout.used(h, 16));
    }
    EXPECT_TRUE(layout.column[15].visible);
    // Right-Left: unit 1 stands in the 18th column, unit 16 in the third.
    const PanelLayout mirrored = LayoutPanels(1, 1, 18, 1, labels());
    EXPECT_EQ(mirrored.button[0][0].left(), 11 + 17 * 47);
    EXPECT_EQ(mirrored.button[0][15].left(), 11 + 2 * 47);
    // Around a drum the units beyond its table stay without a place, as before.
    const PanelLayout drum = LayoutPanels(0, 0, 18, 1, labels());
    EXPECT_TRUE(drum.used(1, 8));
    EXPECT_FALSE(drum.used(1, 9));
}

TEST(PanelLayout, TwoHeadsOnALinearPress)
{
    const PanelLayout layout = LayoutPanels(1, 0, 8, 2, labels());
    EXPECT_EQ(layout.button[0][0].top(), 114);
    EXPECT_EQ(layout.button[1][0].top(), 197);
    EXPECT_EQ(layout.deviation[1][0].top(), 197 + 48);
    EXPECT_EQ(layout.column[0].top, 114 - 29);
    EXPECT_TRUE(layout.column[7].visible);
    EXPECT_FALSE(layout.column[8].visible);
    // round(2 x 153.33 + 76.67) - 20
    EXPECT_EQ(layout.setupColorTop, 363);
    EXPECT_EQ(layout.recipeTop, 405);
    EXPECT_EQ(layout.runButtonsLeft, 864);
    EXPECT_TRUE(layout.unusedImageVisible[1]);
    EXPECT_FALSE(layout.unusedImageVisible[2]);
}

TEST(PanelLayout, CylinderSixUnitsTwoHeadsLeftRight)
{
    const PanelLayout layout = LayoutPanels(0, 0, 6, 2, labels(15));
    // Units 1 to 3: head 2 stands 64 pixels right of head 1 (sign of j - 3 is -1, and -1 at the half).
    EXPECT_EQ(layout.button[0][0].topLeft(), QPoint(613, 66));
    EXPECT_EQ(layout.button[1][0].left(), 613 + 64);
    EXPECT_EQ(layout.button[1][0].top(), 66);
    EXPECT_EQ(layout.button[1][2].left(), 613 + 64);
    // Units 4 to 6: exchanged, so head 1 stands where head 2 would be.
    // Unit 5: head 2 would be 64 left of (282, 211); after the exchange head 1 is there.
    EXPECT_EQ(layout.button[0][4].left(), 282 - 64);
    EXPECT_EQ(layout.button[1][4].left(), 282);
    EXPECT_EQ(layout.button[0][3].left(), 341 - 64);
    EXPECT_EQ(layout.button[1][3].left(), 341);
    EXPECT_EQ(layout.deviation[1][4].top(), 211 + 48);
    EXPECT_EQ(layout.setupColorTop, 230);
    EXPECT_EQ(layout.recipeTop, 272);
    EXPECT_EQ(layout.colorUpDownLeft, 480);
    EXPECT_EQ(layout.runButtonsLeft, 864);
    // Column numbers: lower half beside the last head on the right, upper half left of head 1.
    EXPECT_EQ(layout.column[0].left, 613 + 64 + 56 + 8);
    EXPECT_EQ(layout.column[4].left, 282 - 64 - 15 - 8);
    EXPECT_EQ(layout.column[0].top, 66 - 5);
}

TEST(PanelLayout, CylinderRightLeftTakesTheMirroredUnit)
{
    const PanelLayout layout = LayoutPanels(0, 1, 4, 4, labels());
    // Unit 1 takes unit 4's place; in that half of the drum the head order is mirrored.
    EXPECT_EQ(layout.button[3][0].topLeft(), QPoint(297, 115));
    EXPECT_EQ(layout.button[0][0].left(), 297 - 3 * 64);
    EXPECT_EQ(layout.runButtonsLeft, 432);
    for (int h = 1; h <= 4; ++h)
        EXPECT_TRUE(layout.used(h, 4));
}

TEST(PanelLayout, CylinderWithMoreUnitsThanItsTableLeavesThemOut)
{
    const PanelLayout layout = LayoutPanels(0, 0, 12, 1, labels());
    EXPECT_TRUE(layout.used(1, 8));
    EXPECT_FALSE(layout.used(1, 9));
}
