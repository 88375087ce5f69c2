#pragma once

#include "LampOutput.h"

#include <QObject>
#include <QString>

namespace tintor
{

class LampOptions;
class LampTimer;
class SigTowerLibrary;

// Shows the console's state on the first signal tower found: light 1 OK, light 2 pre-alarm,
// light 3 alarm, lights 2 and 3 production stop, output 4 the acoustic alarm signal (one second).
// Without the library or without a tower every call does nothing; no message, no log entry.
// Results of the switching calls are not acted on: a tower unplugged stays dark.
class LampDriver final : public QObject, public LampOutput
{
    Q_OBJECT
public:
    // Tower outputs (mask bits of device 1).
    static constexpr int OkLight = 0x01;
    static constexpr int PreAlarmLight = 0x02;
    static constexpr int AlarmLight = 0x04;
    static constexpr int SoundSignal = 0x08;
    static constexpr int ProductionStop = PreAlarmLight | AlarmLight;
    static constexpr int alarmSoundMs = 1000;

    LampDriver(SigTowerLibrary &library, const LampOptions &options, LampTimer &alarmTimer,
        QObject *parent = nullptr);
    ~LampDriver() override;

    // Start-up, at the end of the main screen's creation: loads the library, searches the towers,
    // sets up tower 1 as five lights and switches them off. True when the library was loaded.
    bool start();

    void statusAlarm() override;
    // The status entered alarm, having left it since the last alarm even where this driver did
    // not see it leave (the switching is not written while "Lamp ON" is off): shown and sounded
    // as a new alarm.
    void newAlarm();
    void statusPreAlarm() override;
    void statusOk() override;
    void jobStarted() override;
    void continueTimeout() override;
    void measurementsResumed() override;
    void machineStopTimeout() override;
    void consoleReset() override;
    void programExit() override;

    // The alarm timer's handler: ends the acoustic signal.
    void AlarmTimerTimer();

    bool lampAvailable() const { return available_; }
    // Why the search left a tower out (its report descriptor cannot be read, ...), empty when it
    // left none out.
    QString towerProblem() const { return towerProblem_; }
    int towerCount() const { return towerCount_; }
    // Outputs switched on at tower 1, as last sent.
    int lights() const { return lights_; }
    // For the console's status area, e.g. "Signal tower: alarm, sound", "No signal tower" or
    // "Signal tower left out: <why>".
    QString lightsText() const;

signals:
    // The lights or the tower's presence changed; `text` is lightsText().
    void lightsChanged(const QString &text);

private:
    void showOnly(int mask); // all off, then the mask
    void setStatus(int mask);
    void setSingle(int position, bool on);
    void noteResult(int result);
    void changed(int lights);

    SigTowerLibrary &library_;
    const LampOptions &options_;
    LampTimer &alarmTimer_;
    bool available_ = false;
    int towerCount_ = 0;
    QString towerProblem_;
    int lights_ = 0;
    bool alarmShown_ = false;
    bool answering_ = true;
};

} // namespace tintor
