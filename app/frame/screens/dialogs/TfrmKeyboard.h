#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

class QToolButton;

namespace tintor
{

// An alphanumeric touch keyboard: digits, letters, a few punctuation keys, space, backspace,
// a shift lock and Enter; no Tab. Key strokes go to the linked control.
class TouchKeyboard : public QWidget
{
    Q_OBJECT
public:
    enum class SpecialKey { Enter, Backspace, ShiftLock };

    explicit TouchKeyboard(QWidget *parent = nullptr);

    void setLinkedControl(QWidget *control);
    QWidget *linkedControl() const { return linked_; }

    void setShiftLock(bool on);
    bool shiftLock() const { return shift_; }

    // Presses a key as a touch on it would (tests and the key buttons use it).
    void pressCharacter(QChar character);
    void pressSpecial(SpecialKey key);

signals:
    // Enter, Backspace and the shift lock after their own work.
    void KeyboardSpecialKey(tintor::TouchKeyboard::SpecialKey key);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutKeys();
    void updateCaptions();
    void sendKey(int key, const QString &text);

    struct Key {
        QToolButton *button;
        QChar lower; // 0 for special keys
        QChar upper;
        double width; // in key units
        int row;
    };
    std::vector<Key> keys_;
    QPointer<QWidget> linked_;
    bool shift_ = false;
    QToolButton *shiftButton_ = nullptr;
};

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

} // namespace tintor
