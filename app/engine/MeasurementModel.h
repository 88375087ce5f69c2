#pragma once

#include "ConsumerModes.h"
#include "EngineCounters.h"
#include "EngineLimits.h"
#include "HeadState.h"
#include "PatchReading.h"
#include "ReadingConsumer.h"
#include "StripTables.h"

#include <QLocale>
#include <QString>
#include <array>
#include <optional>

namespace tintor
{

struct MeasurementFrame;

// The distance as the console shows it: one decimal with the locale's separators, then " m" or " ft".
QString FormatDistance(double distance, DistanceUnit unit, const QLocale &locale = QLocale());

// The engine's in-memory measurement state: per-head state, counters, consumer modes, the strip and
// trigger tables, and the rule that hands each reading to exactly one consumer.
// Everything runs on the user-interface thread.
class MeasurementModel
{
public:
    std::array<HeadState, HeadPositions> heads {};
    EngineCounters counters;
    ConsumerModes modes;
    StripTables tables;

    // Configuration the owner keeps current.
    int headCount = 1; // configured heads, 1 to 4
    DistanceUnit unit = DistanceUnit::Metre;
    bool pressConnected = false; // "Print System Connected"
    bool densitiesOnly = false; // configuration's "Densities Only"
    bool simulationTableOpen = false; // a recorded table is being replayed
    bool simulationActive = false; // the simulation is switched on
    // Patches per strip of heads 1 to 4 from the simulation table's strip description (0: not given).
    std::array<int, HeadPositions> simulationPatches {};
    bool restartMark = false; // set by the console when distance counting restarts

    // Frame steps 2 to 4: synchronise the repeat count, keep the last patch and apply the trigger
    // offset. Returns the 0-based patch number across the strip, or nothing when the offset cannot be
    // found or the patch falls outside the 64 slots (the frame is then not processed further).
    std::optional<int> BeginFrame(const MeasurementFrame &frame);

    // Repeat synchronisation for a frame of head h (0 to 3); updates the lagging-heads mask.
    void SynchroniseRepeat(int h);

    // Distance travelled for a repeat count: metres, or feet with the inch unit.
    double RepeatsToDistance(int repeatCount);

    // Frame step 8: hands the reading to the consumer chosen by the modes.
    void HandOver(const PatchReading &reading);

    // The subsystem that owns a consumer mode registers its consumer for it, and nullptr when it
    // goes away. A mode set without a consumer drops its readings (they still count as used).
    void setConsumer(ConsumerMode mode, ReadingConsumer *consumer)
    {
        consumers_[static_cast<size_t>(mode)] = consumer;
    }
    ReadingConsumer *consumer(ConsumerMode mode) const { return consumers_[static_cast<size_t>(mode)]; }
    // The ink control, told after every production reading while the press is connected and more
    // than densities are wanted. Absent (nullptr) until the ink control is built.
    void setInkControl(InkControl *inkControl) { inkControl_ = inkControl; }
    // Where the distance is shown; nullptr: nowhere.
    void setDistanceDisplay(DistanceDisplay *display) { distanceDisplay_ = display; }

    // Distance of a number of repeats of the job's print repeat: metres, or feet with the inch unit.
    double DistanceOfRepeats(int repeatCount) const;

    // A replay reached the first or last record of its table: counting starts again from 0.
    void resetWebPosition();

    // A new connection of the heads: arming, silence, presence and confirmed positions start afresh.
    // Repeat counts, strips and the web position live for the program run.
    void resetConnection();

private:
    void updateWebPosition(const PatchReading &reading);
    void showDistance(int repeatCount);

    std::array<ReadingConsumer *, ConsumerModeCount> consumers_ {};
    InkControl *inkControl_ = nullptr;
    DistanceDisplay *distanceDisplay_ = nullptr;
    // The largest web position shown: the distance grows once per repeat and never goes back.
    int shownRepeats_ = -1;
    int shownRepeatLength_ = -1;
    DistanceUnit shownUnit_ = DistanceUnit::Metre;
};

} // namespace tintor
