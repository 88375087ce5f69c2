#pragma once

#include <QObject>
#include <QTimer>

namespace tintor
{

// A timer of the console (update tick, arming timers). The screen gives real ones; tests drive
// them from a clock of their own. The Tag is the small state the console keeps on the timer.
class ConsoleTimer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void setInterval(int milliseconds) = 0;
    virtual int interval() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    void setEnabled(bool on) { on ? start() : stop(); }

    int tag = 0;

signals:
    void timeout();
};

// A console timer on a QTimer.
class QtConsoleTimer final : public ConsoleTimer
{
    Q_OBJECT
public:
    explicit QtConsoleTimer(int milliseconds, QObject *parent = nullptr)
        : ConsoleTimer(parent)
    {
        timer_.setInterval(milliseconds);
        connect(&timer_, &QTimer::timeout, this, &ConsoleTimer::timeout);
    }
    void setInterval(int milliseconds) override { timer_.setInterval(milliseconds); }
    int interval() const override { return timer_.interval(); }
    void start() override
    {
        if (!timer_.isActive())
            timer_.start();
    }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

} // namespace tintor
