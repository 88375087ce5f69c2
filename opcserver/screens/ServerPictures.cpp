/*
 * Draws the press symbol in a 32 by 32 design space scaled to the requested size, green with a
 * data arrow while receiving and grey without. The tray icon is built from the receiving symbol at
 * several sizes.
 */
#include "ServerPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace opcserver
{

QPixmap pressPicture(bool receiving, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // One scale lets every coordinate below stay in 32-unit design space; at size 16 each unit is
    // half a pixel.
    p.scale(size / 32.0, size / 32.0);
    const QColor frame = receiving ? QColor(0, 128, 0) : QColor(90, 90, 90);
    const QColor roller = receiving ? QColor(50, 205, 50) : QColor(170, 170, 170);
    // Frame of the press with two cylinders and the web running between them.
    p.setPen(QPen(frame, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3, 5, 26, 22), 3, 3);
    p.setBrush(roller);
    p.drawEllipse(QRectF(9, 7, 12, 8));
    p.drawEllipse(QRectF(9, 17, 12, 8));
    p.setPen(QPen(frame.darker(120), 1.5));
    p.drawLine(QPointF(1, 16), QPointF(31, 16));
    if (receiving) {
        // Arrow of the arriving data.
        QPainterPath arrow;
        arrow.moveTo(22, 2);
        arrow.lineTo(30, 2);
        arrow.lineTo(30, 10);
        p.setPen(QPen(QColor(0, 100, 0), 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(arrow);
    }
    return pixmap;
}

QIcon trayIcon()
{
    QIcon icon;
    // Several pixmap sizes let QIcon pick the nearest one wherever it is drawn.
    for (int size : { 16, 22, 24, 32, 48, 64 })
        icon.addPixmap(pressPicture(true, size));
    return icon;
}

} // namespace opcserver
