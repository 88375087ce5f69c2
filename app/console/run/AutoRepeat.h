#pragma once

#include "ConsoleTimer.h"

#include <QObject>

namespace tintor
{

// Auto-repeat of a held button: pressing starts the repeat timer at 400 ms; every tick turns it to
// 100 ms and asks for one more click of the held button; releasing ends it. A press therefore
// gives its own click (on release) and, while held, a click after 400 ms and then every 100 ms.
// One timer serves all the repeating buttons of a screen; the timer is the screen's or a test's.
class AutoRepeat : public QObject
{
    Q_OBJECT
public:
    static constexpr int FirstDelay = 400;
    static constexpr int RepeatInterval = 100;

    // The buttons that repeat (the recorded number of the held button).
    enum Button {
        None = 0,
        ColourUp = 1,
        ColourDown = 2,
        AlarmUp = 3,
        AlarmDown = 4,
        ChartLeft = 5,
        ChartRight = 6
    };

    explicit AutoRepeat(ConsoleTimer *timer = nullptr, QObject *parent = nullptr);
    // The timer to repeat on; a held button is let go first.
    void setTimer(ConsoleTimer *timer);

    void press(Button button);
    void release();
    Button held() const { return held_; }

signals:
    // One repeated click of the held button.
    void repeatClick(int button);

private:
    void tick();

    ConsoleTimer *timer_ = nullptr;
    Button held_ = None;
};

} // namespace tintor
