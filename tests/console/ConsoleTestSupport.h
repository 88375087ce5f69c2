#pragma once
// The console's run logic on a clock of the tests: timers fire when the clock passes their time,
// waits advance the clock; stand-ins for what the console drives.

#include "ConsoleOutputs.h"
#include "ConsoleTimer.h"
#include "HeadClock.h"
#include "HeadTestSupport.h"
#include "TestSupport.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <vector>

namespace tintor::test
{

class SchedulingClock;

// A console timer driven by SchedulingClock. Like a window timer it does not fire again while its
// own handler runs, and an interval missed meanwhile is skipped.
class ManualTimer final : public ConsoleTimer
{
public:
    explicit ManualTimer(SchedulingClock &clock, int interval = 1000);
    ~ManualTimer() override;
    void setInterval(int milliseconds) override { interval_ = milliseconds; }
    int interval() const override { return interval_; }
    void start() override;
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }

    std::vector<uint32_t> fired; // ticks at which it fired

private:
    friend class SchedulingClock;
    SchedulingClock &clock_;
    int interval_;
    bool active_ = false;
    bool running_ = false;
    uint32_t due_ = 0;
};

class SchedulingClock final : public HeadClock
{
public:
    uint32_t tick() override { return now_; }
    void wait(int milliseconds) override { advance(static_cast<uint32_t>(std::max(0, milliseconds))); }
    QDateTime now() override { return QDateTime(QDate(2026, 12, 13), QTime(14, 5, 33)).addMSecs(now_); }

    // Moves the clock on, firing every timer that falls due, in order of its time.
    void advance(uint32_t milliseconds)
    {
        const uint32_t target = now_ + milliseconds;
        for (;;) {
            ManualTimer *next = nullptr;
            for (ManualTimer *t : timers_)
                if (t->active_ && !t->running_ && static_cast<int32_t>(t->due_ - target) <= 0
                    && (!next || static_cast<int32_t>(t->due_ - next->due_) < 0))
                    next = t;
            if (!next)
                break;
            if (static_cast<int32_t>(next->due_ - now_) > 0)
                now_ = next->due_;
            next->due_ += static_cast<uint32_t>(next->interval_);
            next->running_ = true;
            next->fired.push_back(now_);
            emit next->timeout();
            next->running_ = false;
            if (static_cast<int32_t>(next->due_ - now_) <= 0)
                next->due_ = now_ + static_cast<uint32_t>(next->interval_);
        }
        if (static_cast<int32_t>(target - now_) > 0)
            now_ = target;
        QCoreApplication::processEvents();
    }

private:
    friend class ManualTimer;
    uint32_t now_ = 1000;
    std::vector<ManualTimer *> timers_;
};

inline ManualTimer::ManualTimer(SchedulingClock &clock, int interval)
    : clock_(clock)
    , interval_(interval)
{
    clock_.timers_.push_back(this);
}

inline ManualTimer::~ManualTimer()
{
    auto &list = clock_.timers_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

inline void ManualTimer::start()
{
    if (active_)
        return;
    active_ = true;
    due_ = clock_.tick() + static_cast<uint32_t>(interval_);
}

// Answers the console's questions as the test says and keeps what it was told.
class ScriptedDialogs final : public ConsoleDialogs
{
public:
    bool confirm(int message) override
    {
        asked.push_back(message);
        return answer;
    }
    void inform(int message) override { informed.push_back(message); }
    void showWait(int message) override { waits.push_back(message); }
    void closeWait() override { }

    bool answer = true;
    std::vector<int> asked;
    std::vector<int> informed;
    std::vector<int> waits;
};

class RecordingLog final : public ConsoleEventLog
{
public:
    void addEvent(const QString &text) override { events << text; }
    void addSettingsLine(const QString &text) override { settings << text; }
    void clearRunGrids() override { }
    void resetStatistics() override { }
    void endOfJobReport(bool) override { ++reports; }

    QStringList events;
    QStringList settings;
    int reports = 0;
};

class RecordingLamp final : public ConsoleLamp
{
public:
    bool present() const override { return true; }
    void SetIOStatus(int channel, int state) override { calls.push_back({ channel, state }); }
    std::vector<std::pair<int, int>> calls;
};

class RecordingAlarms final : public ConsoleAlarms
{
public:
    void setLostHead(int head) override
    {
        lost.push_back(head);
        standing = true;
    }
    void clearLostHead() override
    {
        ++cleared;
        standing = false;
    }
    void clearPanelAlarms(int, int) override { }
    void clearErrorEntries() override { }
    void resetAlarmList() override { }
    void refreshStatusLight() override { }
    void keepEmptyLastRow() override { }
    bool showStandingLevelOnLamp() override
    {
        restoredLamp += standing ? 1 : 0;
        return standing;
    }
    std::vector<int> lost;
    int cleared = 0;
    bool standing = false; // the lost-head alarm stands
    int restoredLamp = 0;
};

} // namespace tintor::test
