#include "ShutdownSequence.h"

#include "ProcessFlags.h"
#include "ProgramLogs.h"
#include "Settings.h"
#include "SystemCommands.h"

#include <QCoreApplication>

namespace tintor
{

namespace
{
ShutdownSequence *programSequence = nullptr;
}

ShutdownSequence &ProgramShutdown()
{
    if (!programSequence) {
        static ProcessSystemCommands commands;
        static ShutdownSequence fallback(commands);
        return fallback;
    }
    return *programSequence;
}

void SetProgramShutdown(ShutdownSequence *sequence)
{
    programSequence = sequence;
}

ShutdownSequence::ShutdownSequence(SystemCommands &commands)
    : commands_(commands)
{
    powerOffSource_ = [] { return Settings().shutdown(); };
}

void ShutdownSequence::add(Step step, std::function<void()> work)
{
    work_.emplace_back(step, std::move(work));
}

ShutdownSequence::Ending ShutdownSequence::run()
{
    auto runStep = [this](Step step) {
        for (auto &[at, work] : work_)
            if (at == step && work)
                work();
    };
    runStep(Step::DisconnectSerialPort);
    runStep(Step::FreeLogs);
    freeProgramLogs();
    runStep(Step::CloseTables);
    runStep(Step::DisconnectSerialAgain);
    runStep(Step::FreePrintPress);
    runStep(Step::ReadPowerOff);
    processFlags().powerOffAtClose = powerOffSource_ ? powerOffSource_() : false;
    runStep(Step::FreeMainPanels);
    runStep(Step::StopTimers);
    QCoreApplication::processEvents();
    runStep(Step::CloseHeadLink);
    QCoreApplication::processEvents();
    runStep(Step::RestartOrPowerOff);

    if (processFlags().configurationRequired) {
        QCoreApplication::processEvents();
        if (hideMain_)
            hideMain_();
        if (releaseInstance_)
            releaseInstance_();
        commands_.restart();
        return Ending::Restart;
    }
    if (processFlags().powerOffAtClose) {
        QCoreApplication::processEvents();
        if (hideMain_)
            hideMain_();
        commands_.powerOff();
        return Ending::PowerOff;
    }
    return Ending::Normal;
}

} // namespace tintor
