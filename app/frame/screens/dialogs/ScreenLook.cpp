/*
 * Builds the shared fonts, pixmaps and button stylesheets. Each pixmap is painted fresh on every
 * call. styleImageButton gives the plain face and setOnOffFace a green or grey face with the same
 * border, pressed and disabled rules. setOnOffFace keeps the current face in two dynamic
 * properties on the button.
 */
#include "ScreenLook.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace tintor::look
{

QFont arialPx(int pixels, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    // The style hint lets font matching fall back to a sans-serif face when Arial is absent.
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QPixmap headerStrip(int width, int height)
{
    // Zero or negative sizes are raised to 1, so the painter always gets a non-empty pixmap.
    QPixmap pixmap(std::max(width, 1), std::max(height, 1));
    QPainter painter(&pixmap);
    QLinearGradient gradient(0, 0, pixmap.width(), 0);
    gradient.setColorAt(0, QColor(0, 0, 96));
    gradient.setColorAt(1, QColor(40, 90, 170));
    painter.fillRect(pixmap.rect(), gradient);
    painter.setPen(Qt::white);
    // The name is two fifths of the strip's height, 20 pixels in a 50-pixel strip, and starts 14
    // pixels in from the left.
    painter.setFont(arialPx(height * 2 / 5, true));
    painter.drawText(
        pixmap.rect().adjusted(14, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Tintor"));
    return pixmap;
}

QPixmap pressLink(bool connected)
{
    QPixmap pixmap(44, 44);
    // Filled transparent first, so only the drawn rectangle covers the square.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(connected ? QColor(0, 150, 60) : QColor(150, 150, 150));
    painter.setPen(Qt::black);
    painter.drawRect(4, 10, 36, 26);
    return pixmap;
}

QPixmap symbol(Symbol which, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Information takes the last branch.
    const QColor fill = which == Symbol::Error ? QColor(200, 30, 30)
        : which == Symbol::Question            ? QColor(40, 110, 200)
                                               : QColor(30, 90, 170);
    painter.setBrush(fill);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    painter.setPen(Qt::white);
    // The mark is two thirds of the size: 49 × 2 / 3 = 32 pixels by default.
    painter.setFont(arialPx(size * 2 / 3, true));
    const QString mark = which == Symbol::Error ? QStringLiteral("!")
        : which == Symbol::Question             ? QStringLiteral("?")
                                                : QStringLiteral("i");
    painter.drawText(pixmap.rect(), Qt::AlignCenter, mark);
    return pixmap;
}

void styleImageButton(QAbstractButton *button, int pixels)
{
    button->setFont(arialPx(pixels, true));
    button->setStyleSheet(QStringLiteral("QAbstractButton { background: qlineargradient(x1:0, y1:0, x2:0, "
                                         "y2:1, stop:0 #f4f4f4, stop:1 #c8c8c8);"
                                         " border: 1px solid #707070; border-radius: 6px; color: black; }"
                                         "QAbstractButton:pressed { background: #a8a8a8; }"
                                         "QAbstractButton:disabled { color: #909090; }"));
}

void setOnOffFace(QAbstractButton *b, bool on)
{
    const bool wasOn = b->property("on").toBool();
    // The first call always styles the button because "faced" is still unset; later calls with an
    // unchanged state return without resetting the stylesheet.
    if (wasOn == on && b->property("faced").toBool())
        return;
    b->setProperty("on", on);
    b->setProperty("faced", true);
    // The off face uses the same gradient as styleImageButton.
    const QString colours = on ? QStringLiteral("stop:0 #9cf59c, stop:1 #2fb82f")
                               : QStringLiteral("stop:0 #f4f4f4, stop:1 #c8c8c8");
    b->setStyleSheet(
        QStringLiteral("QAbstractButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, %1);"
                       " border: 1px solid #707070; border-radius: 6px; color: black; }"
                       "QAbstractButton:pressed { background: #a8a8a8; }"
                       "QAbstractButton:disabled { color: #909090; }")
            .arg(colours));
    b->setAccessibleDescription(on ? QStringLiteral("on") : QString());
}

} // namespace tintor::look
