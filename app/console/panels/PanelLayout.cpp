/*
 * Computes where the colour panels and the controls around them stand, from the press settings.
 * LayoutPanels first clamps units and heads. A linear press (presstype 1) gets a grid with one row
 * per head. Any other press type places head 1's buttons from a fixed drum table and shifts the
 * further heads sideways, mirroring head order on one half of the drum. Deviation boxes and column
 * numbers are taken from the buttons, so empty slots get neither.
 */
#include "PanelLayout.h"

#include <algorithm>
#include <cmath>

namespace tintor
{

namespace
{

struct Point {
    int left;
    int top;
};

// Head 1's buttons around the drum, unit 1 first, "Left-Right".
constexpr std::array<Point, 4> Cylinder4 { { { 656, 115 }, { 656, 308 }, { 297, 308 }, { 297, 115 } } };
constexpr std::array<Point, 6> Cylinder6 { { { 613, 66 }, { 672, 211 }, { 613, 356 }, { 341, 356 },
    { 282, 211 }, { 341, 66 } } };
constexpr std::array<Point, 10> Cylinder10 { { { 593, 18 }, { 656, 115 }, { 672, 211 }, { 656, 308 },
    { 593, 404 }, { 361, 404 }, { 297, 308 }, { 282, 211 }, { 297, 115 }, { 361, 18 } } };
constexpr std::array<Point, 8> Cylinder8 { { { 592, 38 }, { 672, 154 }, { 672, 269 }, { 592, 385 },
    { 360, 385 }, { 280, 269 }, { 280, 154 }, { 360, 38 } } };

// Position of unit j (1-based) in "Left-Right"; false when the table has no place for it.
bool cylinderPoint(int units, int j, Point &point)
{
    // Returns false for j outside the table and leaves point untouched, so the caller skips that
    // unit.
    const auto pick = [&](const auto &table) {
        if (j < 1 || j > static_cast<int>(table.size()))
            return false;
        point = table[static_cast<size_t>(j - 1)];
        return true;
    };
    switch (units) {
    case 4:
        return pick(Cylinder4);
    case 6:
        return pick(Cylinder6);
    case 10:
        return pick(Cylinder10);
    // Any unit count other than 4, 6 or 10 uses the eight-place table. For example, with 16 units
    // only units 1 to 8 get a button.
    default:
        return pick(Cylinder8);
    }
}

// whenZero lets the caller choose the side for the unit exactly at the middle of the drum.
int signOf(int value, int whenZero)
{
    return value > 0 ? 1 : value < 0 ? -1 : whenZero;
}

} // namespace

PanelLayout LayoutPanels(
    int presstype, int direction, int units, int heads, const std::array<int, PanelLayout::Units> &labelWidth)
{
    PanelLayout layout;
    // The columns are laid out for every configured unit; only the first 16 have a panel.
    const int count = std::clamp(units, 1, PanelLayout::MaxUnits);
    units = std::min(count, PanelLayout::Units);
    heads = std::clamp(heads, 1, PanelLayout::Heads);
    const bool rightLeft = direction == 1;
    constexpr int bh = PanelLayout::ButtonHeight;
    constexpr int dh = PanelLayout::DeviationHeight;

    if (presstype == 1) {
        // The pitch shares 460 px among the heads plus one gap. For example, 2 heads give a pitch
        // of 153.33, so head 1's top is 153 - 39 = 114 and head 2's top is 197.
        const double pitch = 460.0 / (heads + 1);
        // The step shares 850 px among all counted units. For example, 18 units give step 47, x0 =
        // 434 - 423 = 11 and width min(56, 44) = 44, so neighbouring buttons do not overlap.
        const int step = 850 / count;
        const int x0 = 434 - static_cast<int>(std::lround(count * step / 2.0));
        const int width = count > 10 ? std::min(56, step - 3) : 56;
        for (int k = 1; k <= heads; ++k) {
            const int top = static_cast<int>(std::lround(pitch)) - 39 + 83 * (k - 1);
            for (int j = 1; j <= units; ++j) {
                // Right-Left mirrors over count, not units, so the slots with panels take the
                // rightmost columns.
                const int left = x0 + (rightLeft ? count - j : j - 1) * step;
                layout.button[k - 1][j - 1] = QRect(left, top, width, bh);
                layout.deviation[k - 1][j - 1] = QRect(left, top + PanelLayout::DeviationOffset, width, dh);
            }
        }
        for (int j = 1; j <= units; ++j)
            layout.column[j - 1] = { layout.button[0][j - 1].left(), layout.button[0][0].top() - 29, true };
        // The labels start half a pitch below the last head row. For example, 2 heads give
        // lround(306.67 + 76.67) - 20 = 363.
        layout.setupColorTop = static_cast<int>(std::lround(heads * pitch + pitch / 2)) - 20;
        layout.contTop = layout.setupColorTop;
        layout.statusTop = layout.setupColorTop;
        layout.recipeTop = layout.contTop + 42;
        layout.colorUpDownLeft = 864;
        layout.runButtonsLeft = 864;
    } else {
        constexpr int width = 56;
        for (int j = 1; j <= units; ++j) {
            Point p {};
            if (!cylinderPoint(count, rightLeft ? count + 1 - j : j, p))
                continue; // the drum has no place for more units than its table
            layout.button[0][j - 1] = QRect(p.left, p.top, width, bh);
            const int half = count / 2;
            // sign picks the side the further heads move to. With Left-Right and 8 units (half 4),
            // unit 2 gives -1, so its heads move 64 px right each. Unit 6 gives +1, so its heads
            // move left.
            const int sign = rightLeft ? signOf(half - j, 1) : signOf(j - half, -1);
            for (int k = 2; k <= heads; ++k)
                layout.button[k - 1][j - 1] = QRect(p.left - 64 * (k - 1) * sign, p.top, width, bh);
        }
        // Head order mirrored in one half of the circle.
        const auto swap = [&](int a, int b, int j) {
            QRect &ra = layout.button[a - 1][j - 1];
            QRect &rb = layout.button[b - 1][j - 1];
            // Slots without a button are not swapped, so units beyond the drum table stay empty.
            if (ra.isEmpty() || rb.isEmpty())
                return;
            const int left = ra.left();
            ra.moveLeft(rb.left());
            rb.moveLeft(left);
        };
        for (int j = 1; j <= units; ++j) {
            // The mirrored half holds the units above count/2 for Left-Right and those up to
            // count/2 for Right-Left.
            const bool mirrored = rightLeft ? j <= count / 2 : j > count / 2;
            if (!mirrored)
                continue;
            if (heads == 2)
                swap(1, 2, j);
            else if (heads == 3)
                swap(1, 3, j);
            else if (heads == 4) {
                swap(1, 4, j);
                swap(2, 3, j);
            }
        }
        for (int k = 1; k <= heads; ++k)
            for (int j = 1; j <= units; ++j) {
                const QRect &b = layout.button[k - 1][j - 1];
                if (!b.isEmpty())
                    layout.deviation[k - 1][j - 1]
                        = QRect(b.left(), b.top() + PanelLayout::DeviationOffset, b.width(), dh);
            }
        for (int j = 1; j <= units; ++j) {
            const QRect &first = layout.button[0][j - 1];
            const QRect &last = layout.button[heads - 1][j - 1];
            if (first.isEmpty())
                continue;
            // The half and the direction decide whether the number goes 8 px right of the last
            // head's button or 8 px left of head 1's. In the left case labelWidth keeps the text
            // clear of the button.
            const bool upperHalf = 2 * j > count;
            const bool outsideRight = rightLeft ? upperHalf : !upperHalf;
            const int left
                = outsideRight ? last.left() + last.width() + 8 : first.left() - labelWidth[j - 1] - 8;
            layout.column[j - 1] = { left, first.top() - 5, true };
        }
        layout.setupColorTop = 230;
        layout.contTop = 230;
        layout.statusTop = 230;
        layout.recipeTop = 272;
        layout.colorUpDownLeft = 480;
        // With three or four heads the run buttons move left to 432.
        layout.runButtonsLeft = heads < 3 ? 864 : 432;
    }
    // Head 1's flag keeps its default. Heads 2 and up are flagged only when that many heads are
    // configured.
    for (int k = 2; k <= PanelLayout::Heads; ++k)
        layout.unusedImageVisible[k - 1] = k <= heads;
    return layout;
}

} // namespace tintor
