/*
 * Shrinks a button's font one point at a time until its caption fits the button less 25 pixels,
 * stopping at 8 points. The rule needs only a width function, so it runs apart from any widget.
 */
#include "CaptionFit.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <cmath>

namespace tintor
{

int FitCaptionPointSize(const std::function<int(int points)> &captionWidth, int buttonWidth, int startPoints)
{
    int size = startPoints;
    // A start at or below 8 comes back unchanged, however wide the caption.
    while (captionWidth(size) > buttonWidth - 25 && size > 8)
        --size;
    return size;
}

void FitCaptionSize(QAbstractButton *button)
{
    QFont font = button->font();
    int start = font.pointSize();
    if (start <= 0) {
        // A font given in pixels: its size in points at the screen's resolution.
        const int dpi = button->logicalDpiY() > 0 ? button->logicalDpiY() : 96;
        // Example: 21 pixels at 96 dpi gives 21 × 72 / 96 = 15.75, rounded to 16 points.
        start = static_cast<int>(std::lround(font.pixelSize() * 72.0 / dpi));
    }
    const QString caption = button->text();
    const int size = FitCaptionPointSize(
        [&](int points) {
            QFont probe = font;
            probe.setPointSize(points);
            return QFontMetrics(probe, button).horizontalAdvance(caption);
        },
        button->width(), start);
    font.setPointSize(size);
    button->setFont(font);
}

} // namespace tintor
