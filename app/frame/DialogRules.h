#pragma once

#include <QPoint>
#include <QSize>

namespace tintor
{

// Layout rules of the common dialogs, free of widgets so they are tested directly.

// Information box styles (the window's Tag).
enum class InfoStyle { Information = 0, Error = 1, Wait = 2 };

struct InfoBoxLayout {
    int width = 0; // window width after the show rules
    bool errorSymbol = false; // error symbol shown instead of the information symbol
    bool okVisible = true; // the OK button (hidden in wait style)
    int headerWidth = 0; // header picture width: frame width - 4
};
// Show rules of the information box: widen to the message label's right edge + 20 when the
// window is narrower than that edge; symbol and OK button by style.
InfoBoxLayout InfoBoxShowLayout(int windowWidth, int labelLeft, int labelWidth, InfoStyle style);

// Width of the confirmation box: max(432, label left + label width + 20).
int ConfirmBoxWidth(int labelLeft, int labelWidth);

// On-screen keyboard size for the `Keybsize` percentage (50 to 100, anything else 100):
// 1024 x 320 pixels scaled and rounded.
QSize KeyboardWindowSize(int percent);

// Keyboard position: centred at the bottom of the 1024 x 768 screen, moved to the top edge when
// it would cover the rectangle at the mouse cursor with the linked control's size.
QPoint KeyboardPosition(QPoint cursor, QSize linkedControl, QSize keyboard);

// Progress bar position after `step` of `count` steps: round(step / count x 100), halves to even.
int ProgressPercent(int step, int count);

} // namespace tintor
