#pragma once

namespace tintor
{

// What the console tells the signal lamp: one call per switching event, made only when the
// console's state changes. The lamp decides what, if anything, the tower shows.
class LampOutput
{
public:
    virtual ~LampOutput() = default;

    // The console's status becomes alarm (light 3; the acoustic signal sounds once for a second).
    virtual void statusAlarm() = 0;
    // The status becomes pre-alarm (light 2).
    virtual void statusPreAlarm() = 0;
    // The status becomes OK while a job is loaded (light 1).
    virtual void statusOk() = 0;
    // A job run started (light 1).
    virtual void jobStarted() = 0;
    // The continue time-out was reached while a job runs: production stop (lights 2 and 3).
    virtual void continueTimeout() = 0;
    // Measurements resumed after the continue time-out (light 1).
    virtual void measurementsResumed() = 0;
    // The machine-stop time-out was reached: production stop (lights 2 and 3).
    virtual void machineStopTimeout() = 0;
    // The console was reset or the job finished: every light off.
    virtual void consoleReset() = 0;
    // The program ends through the console's exit command: every light off, library released.
    virtual void programExit() = 0;
};

} // namespace tintor
