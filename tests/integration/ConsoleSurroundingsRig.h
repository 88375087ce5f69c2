#pragma once
// The subsystems around a wired console in the integration tests: a lamp driver without a lamp
// library and a press sender on the named pipe.

#include "ConsoleAssembly.h"
#include "LampDriver.h"
#include "LampOptions.h"
#include "LampTimer.h"
#include "LocalPipeTransport.h"
#include "PressClock.h"
#include "PressSender.h"
#include "Settings.h"
#include "SigTowerLibrary.h"

namespace tintor::test
{

class IdleLampTimer final : public LampTimer
{
public:
    void start(int) override { active_ = true; }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }

private:
    bool active_ = false;
};

struct ConsoleSurroundingsRig {
    ConsoleSurroundingsRig(const QString &home, const QString &pipeName, int pipeTimeLimitMs)
        : noLibrary(home + QStringLiteral("/nowhere/libsigtower.so"))
        , pipe(pipeName, pressClock, pipeTimeLimitMs)
    {
    }
    ConsoleSurroundings surroundings(TTinDataDm &data) { return { lamp, press, &data }; }

    const Settings lampSettings;
    SettingsLampOptions lampOptions { lampSettings };
    IdleLampTimer lampTimer;
    SigTowerLibrary noLibrary;
    LampDriver lamp { noLibrary, lampOptions, lampTimer };
    SteadyPressClock pressClock;
    LocalPipeTransport pipe;
    PressSender press { pipe, pressClock };
};

} // namespace tintor::test
