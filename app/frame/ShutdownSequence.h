#pragma once

#include "ProgramContext.h"

#include <QString>
#include <functional>
#include <vector>

namespace tintor
{

class SystemCommands;

// The main screen's close handler: stops all cyclic work, releases devices and files, and when
// configured restarts the program or powers the PC off. The parts that own a device, table or
// timer register their work for its step; steps run in this order.
class ShutdownSequence
{
public:
    enum class Step {
        DisconnectSerialPort = 1, // serial output port
        FreeLogs = 2, // connection and error log (built in)
        CloseTables = 3, // FavJob, Job, Params
        DisconnectSerialAgain = 4, // the serial output port, if still connected
        FreePrintPress = 5, // print-press object, press-control chart series
        ReadPowerOff = 6, // configuration screen's "Shutdown" box (built in)
        FreeMainPanels = 7, // dynamically created panels and images of the main screen
        StopTimers = 8, // every cyclic timer
        CloseHeadLink = 9, // head link device and the main screen's drawing bitmap
        RestartOrPowerOff = 10, // built in
    };

    ShutdownSequence(const ProgramContext &context, SystemCommands &commands);

    void add(Step step, std::function<void()> work);
    // Reads the configuration screen's "Shutdown" box; default: the stored setting `Shutdown`.
    void setPowerOffSource(std::function<bool()> source) { powerOffSource_ = std::move(source); }
    // Hides the main screen before a restart or power off.
    void setHideMainScreen(std::function<void()> hide) { hideMain_ = std::move(hide); }
    // Gives up the single-instance lock, so the restarted program does not find this one running.
    void setReleaseInstance(std::function<void()> release) { releaseInstance_ = std::move(release); }

    enum class Ending { Normal, Restart, PowerOff };
    Ending run();

private:
    ProgramContext context_;
    SystemCommands &commands_;
    std::vector<std::pair<Step, std::function<void()>>> work_;
    std::function<bool()> powerOffSource_;
    std::function<void()> hideMain_;
    std::function<void()> releaseInstance_;
};

} // namespace tintor
