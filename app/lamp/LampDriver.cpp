/*
 * Drives tower 1 of the signal-tower library from the console's lamp events. start loads the
 * library and searches for towers; each state event then switches a light mask, and the alarm
 * timer ends the acoustic signal that statusAlarm starts. Every switch goes through setStatus or
 * setSingle, which record lights_ and emit lightsChanged with the status text. alarmShown_ stops
 * repeated alarm events from sounding again until another state, a reset, an exit or newAlarm
 * clears it.
 */
#include "LampDriver.h"

#include "LampOptions.h"
#include "LampTimer.h"
#include "SigTowerLibrary.h"

#include <QStringList>

namespace tintor
{

namespace
{

constexpr int tower = 1;
constexpr int soundPosition = 4;
constexpr int lightKind = 1;
constexpr int noDevice = 100; // the library's answer for a tower that is gone

} // namespace

LampDriver::LampDriver(
    SigTowerLibrary &library, const LampOptions &options, LampTimer &alarmTimer, QObject *parent)
    : QObject(parent)
    , library_(library)
    , options_(options)
    , alarmTimer_(alarmTimer)
{
    connect(&alarmTimer_, &LampTimer::timeout, this, &LampDriver::AlarmTimerTimer);
}

LampDriver::~LampDriver()
{
    alarmTimer_.stop();
}

bool LampDriver::start()
{
    // Cleared before loading, so a failed load reports "No signal tower".
    available_ = false;
    towerCount_ = 0;
    towerProblem_.clear();
    if (!library_.Load())
        return false;
    towerCount_ = library_.SetUsbDevice();
    // This entry point is optional and may be null; only a positive result is taken as text, and
    // the zero-filled buffer keeps it terminated.
    if (library_.UsbSearchProblem) {
        char text[256] = {};
        if (library_.UsbSearchProblem(text, sizeof text) > 0)
            towerProblem_ = QString::fromLocal8Bit(text);
    }
    if (towerCount_ >= 1) {
        available_ = true;
        answering_ = true;
        // The lights are switched off here only when InitIOStatus returns zero or less.
        if (library_.InitIOStatus(tower, lightKind, lightKind, lightKind, lightKind, lightKind) <= 0)
            setStatus(0);
    }
    // Emitted even without a tower, so the status area shows why.
    emit lightsChanged(lightsText());
    return true;
}

void LampDriver::statusAlarm()
{
    if (!available_ || !options_.lampOn() || alarmShown_)
        return;
    alarmShown_ = true;
    setStatus(AlarmLight);
    // A running timer means the signal is already sounding, so an alarm within that second neither
    // restarts it nor extends it. The timer starts even with "Lamp Sound" off.
    if (!alarmTimer_.isActive()) {
        if (options_.lampSoundOn())
            setSingle(soundPosition, true);
        alarmTimer_.start(alarmSoundMs);
    }
}

void LampDriver::newAlarm()
{
    alarmShown_ = false;
    statusAlarm();
}

void LampDriver::AlarmTimerTimer()
{
    alarmTimer_.stop();
    // Skipped after programExit, which clears available_.
    if (available_)
        setSingle(soundPosition, false);
}

void LampDriver::statusPreAlarm()
{
    showOnly(PreAlarmLight);
}

void LampDriver::statusOk()
{
    showOnly(OkLight);
}

void LampDriver::jobStarted()
{
    showOnly(OkLight);
}

void LampDriver::continueTimeout()
{
    showOnly(ProductionStop);
}

void LampDriver::measurementsResumed()
{
    showOnly(OkLight);
}

void LampDriver::machineStopTimeout()
{
    showOnly(ProductionStop);
}

void LampDriver::consoleReset()
{
    alarmShown_ = false;
    if (available_)
        setStatus(0);
}

void LampDriver::programExit()
{
    alarmShown_ = false;
    alarmTimer_.stop();
    if (available_)
        setStatus(0);
    library_.Unload();
    available_ = false;
    towerProblem_.clear();
    emit lightsChanged(lightsText());
}

void LampDriver::showOnly(int mask)
{
    // The status left alarm even while "Lamp ON" is off: the next alarm is a new one.
    alarmShown_ = false;
    if (!available_ || !options_.lampOn())
        return;
    // All off first, so only the mask's lights stay on.
    setStatus(0);
    setStatus(mask);
}

void LampDriver::setStatus(int mask)
{
    noteResult(library_.SetIOStatus(tower, mask));
    changed(mask);
}

void LampDriver::setSingle(int position, bool on)
{
    noteResult(library_.SetSingleIO(tower, position, on ? 1 : 0));
    // Position 4 gives bit 0x08, which is SoundSignal.
    const int bit = 1 << (position - 1);
    changed(on ? (lights_ | bit) : (lights_ & ~bit));
}

void LampDriver::noteResult(int result)
{
    if (result == noDevice)
        answering_ = false;
}

void LampDriver::changed(int lights)
{
    lights_ = lights;
    emit lightsChanged(lightsText());
}

QString LampDriver::lightsText() const
{
    if (!available_ && !towerProblem_.isEmpty())
        return QStringLiteral("Signal tower left out: ") + towerProblem_;
    if (!available_)
        return QStringLiteral("No signal tower");
    if (!answering_)
        return QStringLiteral("Signal tower not answering");
    QStringList on;
    if (lights_ & OkLight)
        on << QStringLiteral("OK");
    // Checked before the single bits because production stop sets both pre-alarm and alarm; lights
    // 0x0E read "production stop, sound".
    if ((lights_ & ProductionStop) == ProductionStop)
        on << QStringLiteral("production stop");
    else if (lights_ & PreAlarmLight)
        on << QStringLiteral("pre-alarm");
    else if (lights_ & AlarmLight)
        on << QStringLiteral("alarm");
    if (lights_ & SoundSignal)
        on << QStringLiteral("sound");
    return QStringLiteral("Signal tower: ")
        + (on.isEmpty() ? QStringLiteral("all off") : on.join(QStringLiteral(", ")));
}

} // namespace tintor
