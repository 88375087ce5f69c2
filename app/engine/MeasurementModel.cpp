#include "MeasurementModel.h"

#include "MeasurementFrame.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tintor
{

namespace
{

// Counters run for the whole program and take the heads' counters as they come: they stop at the
// ends of the integer range instead of wrapping.
int saturatingAdd(int a, int b)
{
    return static_cast<int>(std::clamp(std::int64_t(a) + b, std::int64_t(std::numeric_limits<int>::min()),
        std::int64_t(std::numeric_limits<int>::max())));
}

} // namespace

QString FormatDistance(double distance, DistanceUnit unit, const QLocale &locale)
{
    return locale.toString(distance, 'f', 1)
        + (unit == DistanceUnit::Foot ? QLatin1String(" ft") : QLatin1String(" m"));
}

std::optional<int> MeasurementModel::BeginFrame(const MeasurementFrame &frame)
{
    const int h = frame.head;
    if (h < 0 || h >= HeadPositions)
        return std::nullopt;
    SynchroniseRepeat(h);
    heads[h].lastPatch = frame.patch;

    int patch = frame.patch;
    // Trigger index 0 needs no offset; 1 to 4 add the patches of the strip's earlier triggers.
    if (frame.triggerIndex >= 1 && frame.triggerIndex <= 4) {
        const auto offset = tables.PatchOffset(heads[h].armedStrip, frame.triggerIndex);
        if (!offset)
            return std::nullopt;
        patch += *offset;
    }
    // The consumers keep 64 slots per head: a patch outside them cannot be placed, nor recorded.
    if (patch < 0 || patch >= PatchSlots)
        return std::nullopt;
    return patch;
}

void MeasurementModel::SynchroniseRepeat(int h)
{
    int count = saturatingAdd(heads[h].repeatCount, 1);
    for (int i = 0; i < HeadPositions; ++i)
        if (i != h)
            count = std::max(count, heads[i].repeatCount);
    heads[h].repeatCount = count;

    std::uint8_t lagging = 0;
    const int configured = std::clamp(headCount, 0, HeadPositions);
    for (int i = 0; i < configured; ++i)
        if (std::int64_t(count) - heads[i].repeatCount > 3)
            lagging |= std::uint8_t(1u << i);
    counters.laggingHeads = lagging;

    RepeatsToDistance(count);
}

double MeasurementModel::RepeatsToDistance(int repeatCount)
{
    counters.highestRepeatCount = std::max(counters.highestRepeatCount, repeatCount);
    const double metres = double(counters.highestRepeatCount) * double(counters.repeatLength) / 10000.0;
    return unit == DistanceUnit::Foot ? metres * 3.28084 : metres;
}

void MeasurementModel::updateWebPosition(const PatchReading &reading)
{
    const int r = reading.repeatCounter;
    if (simulationTableOpen) {
        counters.webPosition = r;
        const double distance = RepeatsToDistance(r);
        if (consumers.showDistance)
            consumers.showDistance(distance, unit);
        return;
    }
    if (restartMark) {
        restartMark = false;
        counters.webPosition = saturatingAdd(counters.webPosition, r);
        counters.webPositionBase = counters.webPosition;
    } else {
        counters.webPosition = saturatingAdd(counters.webPositionBase, r);
    }
    const int h = reading.head - 1;
    if (h >= 0 && h < HeadPositions && heads[h].assignedStrip == FullWidthStrip)
        return;
    const double distance = RepeatsToDistance(counters.webPosition);
    if (consumers.showDistance)
        consumers.showDistance(distance, unit);
}

void MeasurementModel::HandOver(const PatchReading &reading)
{
    if (modes.StripScanActive) {
        if (consumers.stripScanReading)
            consumers.stripScanReading(reading.head, reading.patch);
        counters.unconsumedFrames = 0;
    } else if (modes.RecipeMeasuring) {
        if (consumers.recipeReading && consumers.recipeReading(reading))
            counters.unconsumedFrames = 0;
    } else if (modes.Measuring) {
        counters.unconsumedFrames = 0;
        updateWebPosition(reading);
        if (consumers.AddReading)
            consumers.AddReading(reading);
        if (pressConnected && !densitiesOnly && consumers.InkControlTick)
            consumers.InkControlTick(reading.head, reading.repeatCounter);
    } else if (modes.FullScanActive) {
        counters.unconsumedFrames = 0;
        if (consumers.AddScanReading)
            consumers.AddScanReading(reading);
    } else if (modes.SimulationFill) {
        counters.unconsumedFrames = 0;
        if (consumers.AddReplayReading)
            consumers.AddReplayReading(reading, reading.repeatCounter);
    } else {
        ++counters.unconsumedFrames;
    }
}

void MeasurementModel::resetWebPosition()
{
    counters.webPosition = 0;
    counters.webPositionBase = 0;
}

void MeasurementModel::resetConnection()
{
    for (HeadState &head : heads) {
        head.active = false;
        head.silenceCounter = 0;
        head.positionConfirmed = false;
        head.present = false;
    }
}

} // namespace tintor
