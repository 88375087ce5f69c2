#pragma once

#include "PatchReading.h"

namespace tintor
{

// The subsystem that takes the readings while its consumer mode is set: the console's evaluation in
// production and for a replayed table, the recipe editor's reference scan and strip test, the full
// scan. It registers itself with the measurement model for its mode.
class ReadingConsumer
{
public:
    virtual ~ReadingConsumer() = default;
    // Head and patch of the reading are 1-based. Returns whether the reading was used; only the
    // reference scan declines readings (they then count neither as used nor as unconsumed).
    virtual bool takeReading(const PatchReading &reading) = 0;
};

// The ink control's part of every production reading.
class InkControl
{
public:
    virtual ~InkControl() = default;
    virtual void InkControlTick(int head, int repeatCounter) = 0;
};

enum class DistanceUnit { Metre, Foot };

// Where the distance travelled by the web is shown (the console's distance label, the log screen's
// total distance). Told once per new repeat, not per frame.
class DistanceDisplay
{
public:
    virtual ~DistanceDisplay() = default;
    virtual void showDistance(double distance, DistanceUnit unit) = 0;
};

} // namespace tintor
