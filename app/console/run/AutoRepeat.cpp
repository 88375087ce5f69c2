/*
 * Auto-repeat for held buttons on a shared ConsoleTimer. press arms the timer with the first
 * delay. Each tick switches the timer to the repeat interval and emits repeatClick for the held
 * button, and release stops the timer.
 */
#include "AutoRepeat.h"

namespace tintor
{

AutoRepeat::AutoRepeat(ConsoleTimer *timer, QObject *parent)
    : QObject(parent)
{
    setTimer(timer);
}

void AutoRepeat::setTimer(ConsoleTimer *timer)
{
    // The old timer is stopped before the switch, so a held button cannot keep repeating on it.
    release();
    if (timer_)
        disconnect(timer_, nullptr, this, nullptr);
    timer_ = timer;
    if (timer_)
        connect(timer_, &ConsoleTimer::timeout, this, &AutoRepeat::tick);
}

void AutoRepeat::press(Button button)
{
    if (!timer_)
        return;
    held_ = button;
    timer_->stop();
    timer_->setInterval(FirstDelay);
    timer_->start();
}

void AutoRepeat::release()
{
    if (timer_)
        timer_->stop();
    held_ = None;
}

void AutoRepeat::tick()
{
    if (held_ == None) {
        release();
        return;
    }
    if (timer_->interval() != RepeatInterval) {
        // From the first repeat on every 100 ms, counted from this click.
        timer_->stop();
        timer_->setInterval(RepeatInterval);
        timer_->start();
    }
    emit repeatClick(held_);
}

} // namespace tintor
