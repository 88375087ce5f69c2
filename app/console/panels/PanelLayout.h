#pragma once

#include "EngineLimits.h"

#include <QRect>
#include <array>

namespace tintor
{

// Where the colour panels and the controls around them stand for the press settings.
struct PanelLayout {
    static constexpr int Units = ColourUnits; // panel slots per head
    static constexpr int MaxUnits = 18; // colour units of a press; units 17 and 18 have no panel
    static constexpr int Heads = HeadPositions;
    static constexpr int ButtonHeight = 47;
    static constexpr int DeviationHeight = 28;
    static constexpr int DeviationOffset = 48; // deviation box top below the button top

    struct ColumnNumber {
        int left = 0;
        int top = 0;
        bool visible = false;
    };

    // [head - 1][unit - 1]; an empty rectangle for unused slots.
    std::array<std::array<QRect, Units>, Heads> button {};
    std::array<std::array<QRect, Units>, Heads> deviation {};
    std::array<ColumnNumber, Units> column {};
    int setupColorTop = 0; // lSetupColor
    int contTop = 0; // lCont
    int statusTop = 0; // lStatus
    int recipeTop = 0; // lRecipe
    int colorUpDownLeft = 864; // btnColorUp, btnColorDown
    int runButtonsLeft = 864; // set-up and run buttons
    std::array<bool, Heads> unusedImageVisible { true, true, true, true }; // TinC1dis..TinC4dis

    bool used(int head, int unit) const { return !button[head - 1][unit - 1].isEmpty(); }
};

// LayoutPanels as a rule. presstype 0 cylinder, 1 linear; direction 0 "Left-Right", 1 "Right-Left";
// units (up to 18) and heads as configured: the columns are spaced for all units, panels stand for
// the first 16; labelWidth(unit) is the width of the column number's text in pixels.
PanelLayout LayoutPanels(int presstype, int direction, int units, int heads,
    const std::array<int, PanelLayout::Units> &labelWidth);

} // namespace tintor
