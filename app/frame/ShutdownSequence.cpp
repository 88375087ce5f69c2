#include "ShutdownSequence.h"

#include "ProcessFlags.h"
#include "ProgramLogs.h"
#include "Settings.h"
#include "SystemCommands.h"

#include <QCoreApplication>

namespace tintor
{

ShutdownSequence::ShutdownSequence(const ProgramContext &context, SystemCommands &commands)
    : context_(context)
    , commands_(commands)
{
    powerOffSource_ = [context] { return context.settings().shutdown(); };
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
    context_.logs.free();
    runStep(Step::CloseTables);
    runStep(Step::DisconnectSerialAgain);
    runStep(Step::FreePrintPress);
    runStep(Step::ReadPowerOff);
    context_.flags.powerOffAtClose = powerOffSource_ ? powerOffSource_() : false;
    runStep(Step::FreeMainPanels);
    runStep(Step::StopTimers);
    QCoreApplication::processEvents();
    runStep(Step::CloseHeadLink);
    QCoreApplication::processEvents();
    runStep(Step::RestartOrPowerOff);

    if (context_.flags.configurationRequired) {
        QCoreApplication::processEvents();
        if (hideMain_)
            hideMain_();
        if (releaseInstance_)
            releaseInstance_();
        commands_.restart();
        return Ending::Restart;
    }
    if (context_.flags.powerOffAtClose) {
        QCoreApplication::processEvents();
        if (hideMain_)
            hideMain_();
        commands_.powerOff();
        return Ending::PowerOff;
    }
    return Ending::Normal;
}

} // namespace tintor
