#pragma once

#include <QWidget>

namespace tintor
{

class TouchKeyboard;

// The on-screen keyboard window for touch-screen operation. Callers link it to an edit field,
// place it and show it without waiting; it closes on Enter and when it loses activation.
class TfrmKeyboard : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmKeyboard(QWidget *parent = nullptr);
    ~TfrmKeyboard() override;

    TouchKeyboard *Keyboard = nullptr;

    // Size from the `Keybsize` percentage (50 to 100, anything else 100).
    void applySize(int percent);
    // Positions the keyboard for the linked control and the mouse cursor; switches shift lock off.
    void PlaceKeyboard();
    void PlaceKeyboard(QPoint cursor);
    // Links the field, places the keyboard and shows it (the usual call of a screen); over a modal
    // window the keyboard belongs to that window, so it can be pressed.
    void showFor(QWidget *field);

protected:
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    // What the window manager adds around the keyboard (title bar, borders); empty before the
    // window has been shown under one.
    QSize frameExtent() const;
    // Size and place again once the window manager's frame is known or has changed.
    void fitToFrame();
    int sizePercent_ = 100;
    QSize fittedFrame_;
    QPoint placedCursor_;
    void KeyboardSpecialKey(int key);
    void FormDeactivate();
};

extern TfrmKeyboard *frmKeyboard;

} // namespace tintor
