#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>

class QAbstractButton;
class QWidget;

namespace tintor
{

// The shared look of the screens: fonts given in pixels as the layouts are, the header strip,
// the dialog symbols and the image buttons.
namespace look
{

inline const QColor amber { 255, 168, 21 };
inline const QColor navy { 0, 0, 128 };

// "Arial" at a pixel height (the platform substitutes a metric-compatible face).
QFont arialPx(int pixels, bool bold = false);

// Header strip of the dialogs: a dark blue band with the program name.
QPixmap headerStrip(int width, int height);

enum class Symbol { Information, Error, Question };
QPixmap symbol(Symbol which, int size = 49);

// The press symbol of the press link, 44 x 44: green while the link is connected, grey otherwise.
QPixmap pressLink(bool connected);

// Gives a push or tool button the flat, rounded look of the image buttons.
void styleImageButton(QAbstractButton *button, int pixels = 21);

// The "on" (green) or "off" (gray) face of a toggling image button; its accessible description
// says "on" while on.
void setOnOffFace(QAbstractButton *button, bool on);

} // namespace look
} // namespace tintor
