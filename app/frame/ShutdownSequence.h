#pragma once

#include "ProgramContext.h"

#include <QObject>

namespace tintor
{

class SingleInstance;
class SystemCommands;

// The main screen's close handler: stops all cyclic work, releases devices and files, and when
// configured restarts the program or powers the PC off. The parts that own a device, table or
// timer connect to stepReached and do their work at their step; steps come in this order.
class ShutdownSequence : public QObject
{
    Q_OBJECT
public:
    enum class Step {
        DisconnectSerialPort = 1, // serial output port
        FreeLogs = 2, // connection and error log (built in)
        CloseTables = 3, // FavJob, Job, Params
        DisconnectSerialAgain = 4, // the serial output port, if still connected
        FreePrintPress = 5, // print-press object, press-control chart series
        ReadPowerOff = 6, // configuration screen's "Shutdown" box, as stored (built in)
        FreeMainPanels = 7, // dynamically created panels and images of the main screen
        StopTimers = 8, // every cyclic timer
        CloseHeadLink = 9, // head link device and the main screen's drawing bitmap
        RestartOrPowerOff = 10, // built in
    };
    Q_ENUM(Step)
    enum class Ending { Normal, Restart, PowerOff };
    Q_ENUM(Ending)

    // instance: the program's single-instance lock, given up before a restart so the new
    // program does not find this one running.
    ShutdownSequence(const ProgramContext &context, SystemCommands &commands, SingleInstance &instance);

    Ending run();

signals:
    // The work of a step is due; connections run in the order they were made.
    void stepReached(ShutdownSequence::Step step);
    // The program restarts or powers the PC off next: the main screen hides.
    void leaving(ShutdownSequence::Ending ending);

private:
    ProgramContext context_;
    SystemCommands &commands_;
    SingleInstance &instance_;
};

} // namespace tintor
