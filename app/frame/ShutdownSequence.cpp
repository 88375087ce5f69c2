/*
 * Runs the program's close as a fixed series of signalled steps. It does only two of the steps
 * itself, freeing the logs and reading the power-off setting, and leaves every other step to
 * whatever is connected to stepReached. After the last step it picks one ending from the process
 * flags: a required configuration restarts the program, otherwise a stored power-off request
 * powers the PC off, otherwise the program simply ends.
 */
#include "ShutdownSequence.h"

#include "ProcessFlags.h"
#include "ProgramLogs.h"
#include "Settings.h"
#include "SingleInstance.h"
#include "SystemCommands.h"

#include <QCoreApplication>

namespace tintor
{

ShutdownSequence::ShutdownSequence(
    const ProgramContext &context, SystemCommands &commands, SingleInstance &instance)
    : context_(context)
    , commands_(commands)
    , instance_(instance)
{
}

ShutdownSequence::Ending ShutdownSequence::run()
{
    emit stepReached(Step::DisconnectSerialPort);
    emit stepReached(Step::FreeLogs);
    context_.logs.free();
    emit stepReached(Step::CloseTables);
    emit stepReached(Step::DisconnectSerialAgain);
    emit stepReached(Step::FreePrintPress);
    emit stepReached(Step::ReadPowerOff);
    // The Shutdown setting decides the power-off below, and it is read at this step.
    context_.flags.powerOffAtClose = context_.settings().shutdown();
    emit stepReached(Step::FreeMainPanels);
    emit stepReached(Step::StopTimers);
    // Handles the events queued by the earlier steps' connections before the head link step runs.
    QCoreApplication::processEvents();
    emit stepReached(Step::CloseHeadLink);
    QCoreApplication::processEvents();
    emit stepReached(Step::RestartOrPowerOff);

    // A required configuration wins over power-off, so with both flags set the ending is Restart.
    if (context_.flags.configurationRequired) {
        QCoreApplication::processEvents();
        emit leaving(Ending::Restart);
        // The lock is dropped before the new process starts, so the new instance's acquire
        // succeeds instead of asking this one to show.
        instance_.release();
        commands_.restart();
        return Ending::Restart;
    }
    if (context_.flags.powerOffAtClose) {
        QCoreApplication::processEvents();
        emit leaving(Ending::PowerOff);
        commands_.powerOff();
        return Ending::PowerOff;
    }
    return Ending::Normal;
}

} // namespace tintor
