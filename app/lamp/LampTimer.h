#pragma once

#include <QObject>
#include <QTimer>

namespace tintor
{

// The lamp's alarm timer; tests replace it by one that runs on their own clock.
class LampTimer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start(int milliseconds) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

signals:
    void timeout();
};

// The real timer.
class QtLampTimer final : public LampTimer
{
    Q_OBJECT
public:
    explicit QtLampTimer(QObject *parent = nullptr);
    void start(int milliseconds) override { timer_.start(milliseconds); }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

} // namespace tintor
