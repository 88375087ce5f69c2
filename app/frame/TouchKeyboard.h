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

} // namespace tintor
