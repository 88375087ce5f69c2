/*
 * Paints a tool button as a colour swatch. The style draws the bevel with the button's fixed
 * palette and without text or icon. The button then fills the inside with the field colour and
 * writes the mark over it in the text colour.
 */
#include "ColourPanelButton.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace tintor
{

ColourPanelButton::ColourPanelButton(QWidget *parent)
    : QToolButton(parent)
{
}

void ColourPanelButton::setColours(const QColor &fill, const QColor &text)
{
    // Equal colours return early, so a reading that repeats the same colours triggers no repaint.
    if (fill == fill_ && text == text_)
        return;
    fill_ = fill;
    text_ = text;
    update();
}

void ColourPanelButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const QString mark = option.text;
    // Clearing the text and icon leaves the style only the plain bevel to draw. The mark is drawn
    // later, on top of the fill.
    option.text.clear();
    option.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
    // Inside the bevel's two-pixel frame; sunken while pressed like the bevel.
    const int shift = isDown() ? 1 : 0;
    // For a 100×30 button, the fill covers (2,2) to (97,27), or (3,3) to (98,28) while pressed.
    painter.fillRect(rect().adjusted(2 + shift, 2 + shift, -2 + shift, -2 + shift), fill_);
    painter.setPen(text_);
    painter.drawText(rect().translated(shift, shift), Qt::AlignCenter, mark);
}

} // namespace tintor
