/*
 * Turns wheel events into arrow key presses for the focused widget, but only while the active
 * window was registered with addWindow and the focused widget with addGrid; every other event
 * passes on unchanged.
 */
#include "WheelToArrowFilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>

namespace tintor
{

WheelToArrowFilter::WheelToArrowFilter(QObject *parent)
    : QObject(parent)
{
}

void WheelToArrowFilter::addWindow(QWidget *window)
{
    windows_.append(window);
}

void WheelToArrowFilter::addGrid(QWidget *grid)
{
    grids_.append(grid);
}

bool WheelToArrowFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel)
        return QObject::eventFilter(watched, event);
    QWidget *active = QApplication::activeWindow();
    QWidget *focus = QApplication::focusWidget();
    // The lists hold QPointers, so a registered widget that was destroyed becomes null and can no
    // longer match.
    const bool windowActive = active && windows_.contains(QPointer<QWidget>(active));
    const bool gridFocused = focus && grids_.contains(QPointer<QWidget>(focus));
    if (!windowActive || !gridFocused)
        return QObject::eventFilter(watched, event);

    const auto *wheel = static_cast<QWheelEvent *>(event);
    // A zero vertical delta, as from a purely sideways turn, counts as down.
    const int key = wheel->angleDelta().y() <= 0 ? Qt::Key_Down : Qt::Key_Up;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(focus, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(focus, &release);
    // Returning true swallows the wheel event, so the grid moves only by the arrow keys.
    return true;
}

} // namespace tintor
