#pragma once

namespace tintor
{

// The console's run state as the evaluation and the alarms read and change it. Implemented by the
// console cycle, which owns the flags, the head images and the per-head data ticks.
class ReadingRunState
{
public:
    virtual ~ReadingRunState() = default;

    // Measurements go into the job's records (a run is in progress).
    virtual bool recording() const = 0;
    // A recorded table is replayed instead of live heads.
    virtual bool simulationActive() const = 0;
    // A job is loaded into the console (lRecipe not empty).
    virtual bool jobLoaded() const = 0;

    // Head h (1 to 4) is marked lost (its lost image's Tag is 1).
    virtual bool headLost(int head) const = 0;
    // Data arrived from a head marked lost: show its present image again (not in simulation), hide
    // its lost image and clear the mark.
    virtual void recoverLostHead(int head) = 0;
    // Some head that is not disabled by the operator is still marked lost.
    virtual bool anyEnabledHeadLost() const = 0;
    // The lost-head error was cleared: hide every head's lost image and clear its mark.
    virtual void hideLostHeadImages() = 0;

    // Takes the "automatic pause logged" flag: returns whether it was set and clears it.
    virtual bool takeAutoStopLogged() = 0;
    // A reading of head h was evaluated: its last-data tick becomes now.
    virtual void headDataArrived(int head) = 0;
};

} // namespace tintor
