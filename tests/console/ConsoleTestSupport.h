#pragma once
// The console's run logic on a clock of the tests: timers fire when the clock passes their time,
// waits advance the clock, and the head emulator runs on a real pseudo-terminal.

#include "ConsoleOutputs.h"
#include "ConsoleTimer.h"
#include "HeadClock.h"
#include "HeadTestSupport.h"
#include "TestSupport.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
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

// The head emulator as a process on a pseudo-terminal, with its trace.
class Emulator
{
public:
    bool start(const QString &link, const QStringList &extra)
    {
        process_ = std::make_unique<QProcess>();
        QObject::connect(process_.get(), &QProcess::readyReadStandardError,
            [this] { trace_ += process_->readAllStandardError(); });
        process_->start(binFile("tintor-headsim"),
            QStringList { "--trace", "--link", link, "--speed", "50", "--repeat-length", "1000",
                "--standstill-interval", "50" }
                + extra);
        if (!process_->waitForStarted(10000))
            return false;
        if (!waitUntil([this] { return process_->canReadLine(); }))
            return false;
        path_ = QString::fromLocal8Bit(process_->readLine()).trimmed();
        return !path_.isEmpty();
    }
    void control(const QByteArray &line) { process_->write(line + "\n"); }
    ~Emulator()
    {
        if (process_ && process_->state() != QProcess::NotRunning) {
            process_->kill();
            process_->waitForFinished(5000);
        }
    }
    // The commands the emulator understood, in order ("CMD arm 1 2 ...").
    QStringList commands() const
    {
        QStringList lines;
        for (const QByteArray &line : trace_.split('\n'))
            if (line.startsWith("CMD "))
                lines.append(QString::fromLatin1(line.mid(4)));
        return lines;
    }
    bool traced(const QByteArray &text) const { return trace_.contains(text); }
    QByteArray trace() const { return trace_; }

private:
    std::unique_ptr<QProcess> process_;
    QByteArray trace_;
    QString path_;
};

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
    void setLostHead(int head) override { lost.push_back(head); }
    void clearLostHead() override { ++cleared; }
    void clearPanelAlarms(int, int) override { }
    void clearErrorEntries() override { }
    void resetAlarmList() override { }
    void refreshStatusLight() override { }
    void keepEmptyLastRow() override { }
    std::vector<int> lost;
    int cleared = 0;
};

} // namespace tintor::test
