#pragma once

#include "ConsumerModes.h"
#include "EngineCounters.h"
#include "EngineLimits.h"
#include "HeadState.h"
#include "PatchReading.h"
#include "StripTables.h"

#include <QLocale>
#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace tintor
{

struct MeasurementFrame;

enum class DistanceUnit { Metre, Foot };

// The distance as the console shows it: one decimal with the locale's separators, then " m" or " ft".
QString FormatDistance(double distance, DistanceUnit unit, const QLocale &locale = QLocale());

// The engine's in-memory measurement state: per-head state, counters, consumer modes, the strip and
// trigger tables, and the rule that hands each reading to exactly one consumer.
// Everything runs on the user-interface thread.
class MeasurementModel
{
public:
    // Consumers install their entry points; head and patch are 1-based. A missing entry point simply
    // receives nothing while its mode is set.
    struct Consumers {
        std::function<void(int head, int patch)> stripScanReading;
        // Returns true when the console picked a value for the reference chart.
        std::function<bool(const PatchReading &)> recipeReading;
        std::function<void(const PatchReading &)> AddReading;
        std::function<void(int head, int repeatCounter)> InkControlTick;
        std::function<void(const PatchReading &)> AddScanReading;
        std::function<void(const PatchReading &, int repeatCounter)> AddReplayReading;
        // The console's distance label (and the log screen's total distance).
        std::function<void(double distance, DistanceUnit unit)> showDistance;
    };

    std::array<HeadState, HeadPositions> heads {};
    EngineCounters counters;
    ConsumerModes modes;
    StripTables tables;
    Consumers consumers;

    // Configuration the owner keeps current.
    int headCount = 1; // configured heads, 1 to 4
    DistanceUnit unit = DistanceUnit::Metre;
    bool pressConnected = false; // "Print System Connected"
    bool densitiesOnly = false; // configuration's "Densities Only"
    bool simulationTableOpen = false; // a recorded table is being replayed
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

    // A replay reached the first or last record of its table: counting starts again from 0.
    void resetWebPosition();

    // A new connection of the heads: arming, silence, presence and confirmed positions start afresh.
    // Repeat counts, strips and the web position live for the program run.
    void resetConnection();

private:
    void updateWebPosition(const PatchReading &reading);
};

} // namespace tintor
