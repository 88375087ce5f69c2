#pragma once

// What the console tests put around the console: a clock the test moves, an idle signal lamp
// without its library, the press sender on a local pipe, and the head service on the emulator's
// pseudo-terminal.
#include "ConsoleAssembly.h"
#include "HeadClock.h"
#include "HeadPortSettings.h"
#include "HeadProtocol.h"
#include "HeadService.h"
#include "LampDriver.h"
#include "LampOptions.h"
#include "LampTimer.h"
#include "LocalPipeTransport.h"
#include "PressClock.h"
#include "PressSender.h"
#include "Settings.h"
#include "SigTowerLibrary.h"
#include "TestSupport.h"
#include "tests/lamp/LampTestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLineEdit>
#include <algorithm>
#include <functional>

namespace tintor::test
{

// Waits pass at once; otherwise the time moves only when the test moves it.
class StepHeadClock final : public HeadClock
{
public:
    uint32_t tick() override { return ms; }
    void wait(int milliseconds) override
    {
        ms += uint32_t(milliseconds);
        if (!realWaits) {
            QCoreApplication::processEvents();
            return;
        }
        QDeadlineTimer real(milliseconds);
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        while (!real.hasExpired());
    }
    QDateTime now() override { return QDateTime::currentDateTime(); }
    uint32_t ms = 1000;
    // A wait lets the real time pass too, for the answer of a real peer (the emulator) to come in.
    bool realWaits = false;
};

// Lets real events run and moves the injected clock 5 ms for every 2 ms of real time, until the
// condition holds or the real time limit passes.
inline bool runUntil(StepHeadClock &clock, const std::function<bool()> &done, int realLimitMs = 20000)
{
    QDeadlineTimer limit(realLimitMs);
    while (!done()) {
        if (limit.hasExpired())
            return false;
        QDeadlineTimer step(2);
        while (!step.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        clock.ms += 5;
    }
    return true;
}

// Lets real events run, the injected clock following the real time that passes, until the condition
// holds or the real time limit passes. A step moves the clock at most 250 ms: when a loaded machine
// holds this thread up for seconds, the heads' frames wait unread in the terminal meanwhile, and a
// clock that jumped by the whole wait would read it as a stopped web.
inline bool followClockUntil(StepHeadClock &clock, const std::function<bool()> &done, int realLimitMs = 30000)
{
    QDeadlineTimer limit(realLimitMs);
    QElapsedTimer real;
    real.start();
    while (!done()) {
        if (limit.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        clock.ms += uint32_t(std::min<qint64>(real.restart(), 250));
    }
    return true;
}

// Text typed into a field, as the operator's typing ends it.
inline void type(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    emit edit->textEdited(text);
    emit edit->editingFinished();
}

// The signal lamp without a library and the press sender on the named pipe.
struct LampAndPress {
    LampAndPress(
        const TempHome &home, const Settings &settings, const QString &pipeName, int pipeTimeLimitMs = 2000)
        : lampSettings(settings)
        , noLibrary(home.file(QStringLiteral("nowhere/libsigtower.so")))
        , pipe(pipeName, pressClock, pipeTimeLimitMs)
    {
    }
    ConsoleSurroundings surroundings(TTinDataDm *data) { return ConsoleSurroundings { lamp, press, data }; }

    const Settings lampSettings;
    SettingsLampOptions lampOptions { lampSettings };
    ManualLampTimer lampTimer; // idle: no alarm sounds without a tower
    SigTowerLibrary noLibrary;
    LampDriver lamp { noLibrary, lampOptions, lampTimer };
    SteadyPressClock pressClock;
    LocalPipeTransport pipe;
    PressSender press { pipe, pressClock };
};

// The head service on the emulator's pseudo-terminal at link, logging into folder.
inline void useEmulatorLink(HeadService &heads, const QString &link, const QString &folder)
{
    heads.protocol().serviceLog().setFolder(folder);
    HeadPortSettings port;
    port.backend = HeadPortSettings::Backend::PseudoTerminal;
    port.devicePaths = { link };
    heads.applySettings(port);
    heads.api().setReportErrors(false);
}

} // namespace tintor::test
