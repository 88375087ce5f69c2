#pragma once

namespace tintor
{

// The replay of a recorded measurement table in place of the heads, as the head protocol needs it.
class HeadSimulation
{
public:
    virtual ~HeadSimulation() = default;
    // The simulation is switched on: commands are not sent to the heads.
    virtual bool simulationActive() const = 0;
    // The simulation window's "Save Data": replayed frames are recorded too.
    virtual bool simulationSaveData() const = 0;
    // A head was armed: the replay starts from the first record of its table.
    virtual void simulationArm() = 0;
    // No head is armed any more: the replay stops.
    virtual void simulationAllStopped() = 0;
};

// What the running job tells the head protocol.
class HeadRunState
{
public:
    virtual ~HeadRunState() = default;
    // The console's stopped-web state: frames are shown but not processed.
    virtual bool webStopped() const = 0;
    // The setting "Check heads status": silent heads are reported.
    virtual bool checkHeads() const = 0;
};

} // namespace tintor
