/*
 * Pure size and position arithmetic for the information box, confirmation box, on-screen keyboard
 * and progress bar, taking plain numbers and Qt geometry values and returning results without
 * touching any widget.
 */
#include "DialogRules.h"

#include <QRect>
#include <algorithm>
#include <cmath>

namespace tintor
{

InfoBoxLayout InfoBoxShowLayout(int windowWidth, int labelLeft, int labelWidth, InfoStyle style)
{
    InfoBoxLayout layout;
    const int labelRight = labelLeft + labelWidth;
    // Example: window 300, label at 50 with width 400 gives a right edge of 450, so the width
    // becomes 470 and the header 466.
    layout.width = windowWidth < labelRight ? labelRight + 20 : windowWidth;
    layout.errorSymbol = style == InfoStyle::Error;
    layout.okVisible = style != InfoStyle::Wait;
    layout.headerWidth = layout.width - 4;
    return layout;
}

int ConfirmBoxWidth(int labelLeft, int labelWidth)
{
    return std::max(432, labelLeft + labelWidth + 20);
}

QSize KeyboardWindowSize(int percent)
{
    // Out-of-range values fall back to full size; 75 gives 768 x 240, while 40 gives 1024 x 320.
    if (percent < 50 || percent > 100)
        percent = 100;
    return { static_cast<int>(std::lround(1024.0 * percent / 100.0)),
        static_cast<int>(std::lround(320.0 * percent / 100.0)) };
}

QPoint KeyboardPosition(QPoint cursor, QSize linkedControl, QSize keyboard)
{
    QPoint position(512 - keyboard.width() / 2, 768 - keyboard.height());
    const QRect keyboardRect(position, keyboard);
    const QRect fieldRect(cursor, linkedControl);
    if (keyboardRect.intersects(fieldRect))
        position.setY(0);
    return position;
}

int ProgressPercent(int step, int count)
{
    // Returning 0 here avoids division by zero; nearbyint follows the current rounding mode, so
    // under the default 1 of 8 (12.5) gives 12 and 3 of 8 (37.5) gives 38.
    if (count <= 0)
        return 0;
    return static_cast<int>(std::nearbyint(static_cast<double>(step) / count * 100.0));
}

} // namespace tintor
