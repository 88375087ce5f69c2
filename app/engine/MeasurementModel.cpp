/*
 * Keeps the per-head repeat synchronisation, the web position and the shown distance, and routes
 * each finished reading to one consumer. A frame first goes through BeginFrame, which advances its
 * head's repeat count and resolves its absolute patch slot. Once it is a reading, it goes through
 * HandOver, which picks the consumer by mode and, in production, moves the web position and the
 * ink control.
 */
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
    // Summed in 64 bits and clamped, so INT_MAX + 1 stays INT_MAX instead of wrapping.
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
    // Synchronised before any patch check, so a frame whose patch is dropped still advances the
    // repeat counts and the lagging flags.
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
    // The head takes one more than its own count or the highest count of the others, whichever is
    // larger. With counts 10, 12, 7 and 0 and a frame from head 2, it becomes max(8, 10, 12, 0) =
    // 12.
    int count = saturatingAdd(heads[h].repeatCount, 1);
    for (int i = 0; i < HeadPositions; ++i)
        if (i != h)
            count = std::max(count, heads[i].repeatCount);
    heads[h].repeatCount = count;

    std::uint8_t lagging = 0;
    const int configured = std::clamp(headCount, 0, HeadPositions);
    // Only configured heads are flagged: with four heads and the counts above, head 3 lags (12 - 0
    // > 3) and head 0 does not. The difference is taken in 64 bits.
    for (int i = 0; i < configured; ++i)
        if (std::int64_t(count) - heads[i].repeatCount > 3)
            lagging |= std::uint8_t(1u << i);
    counters.laggingHeads = lagging;

    RepeatsToDistance(count);
}

double MeasurementModel::DistanceOfRepeats(int repeatCount) const
{
    // Repeat length is in 0.1 mm: 1000 repeats of 6000 (600 mm) give 6000000 / 10000 = 600 m, or
    // about 1968.5 ft.
    const double metres = double(repeatCount) * double(counters.repeatLength) / 10000.0;
    return unit == DistanceUnit::Foot ? metres * 3.28084 : metres;
}

double MeasurementModel::RepeatsToDistance(int repeatCount)
{
    // Returns the distance of the highest count ever seen, not of the argument.
    counters.highestRepeatCount = std::max(counters.highestRepeatCount, repeatCount);
    return DistanceOfRepeats(counters.highestRepeatCount);
}

void MeasurementModel::showDistance(int repeatCount)
{
    // The synchronised repeat counts advance with every frame and also raise the highest repeat
    // count; the distance shown is that of the web position, which advances once per repeat.
    RepeatsToDistance(repeatCount);
    const int shown = std::max(shownRepeats_, repeatCount);
    // A change of repeat length or unit redraws the display even at the same count.
    if (shown == shownRepeats_ && counters.repeatLength == shownRepeatLength_ && unit == shownUnit_)
        return; // no new repeat: nothing new to show
    shownRepeats_ = shown;
    shownRepeatLength_ = counters.repeatLength;
    shownUnit_ = unit;
    if (distanceDisplay_)
        distanceDisplay_->showDistance(DistanceOfRepeats(shown), unit);
}

void MeasurementModel::updateWebPosition(const PatchReading &reading)
{
    const int r = reading.repeatCounter;
    if (simulationTableOpen) {
        counters.webPosition = r;
        showDistance(r);
        return;
    }
    // After a restart, the reading's counter is added once to the current position, and the sum
    // becomes the new base. At 500 with counter 3 the position becomes 503, and a next counter of
    // 4 gives 507.
    if (restartMark) {
        restartMark = false;
        counters.webPosition = saturatingAdd(counters.webPosition, r);
        counters.webPositionBase = counters.webPosition;
    } else {
        counters.webPosition = saturatingAdd(counters.webPositionBase, r);
    }
    // Heads assigned the full-width strip update the web position but do not move the shown
    // distance.
    const int h = reading.head - 1;
    if (h >= 0 && h < HeadPositions && heads[h].assignedStrip == FullWidthStrip)
        return;
    showDistance(counters.webPosition);
}

void MeasurementModel::HandOver(const PatchReading &reading)
{
    const auto take = [this, &reading](ConsumerMode mode) {
        ReadingConsumer *consumer = consumers_[static_cast<size_t>(mode)];
        return consumer && consumer->takeReading(reading);
    };
    // Strip scan resets the unconsumed count even when its consumer declines; recipe measuring
    // resets it only when the reading is taken.
    if (modes.StripScanActive) {
        take(ConsumerMode::StripScanActive);
        counters.unconsumedFrames = 0;
    } else if (modes.RecipeMeasuring) {
        if (take(ConsumerMode::RecipeMeasuring))
            counters.unconsumedFrames = 0;
    } else if (modes.Measuring) {
        counters.unconsumedFrames = 0;
        // The web position moves before the production consumer sees the reading.
        updateWebPosition(reading);
        take(ConsumerMode::Measuring);
        if (pressConnected && !densitiesOnly && inkControl_)
            inkControl_->InkControlTick(reading.head, reading.repeatCounter);
    } else if (modes.FullScanActive) {
        counters.unconsumedFrames = 0;
        take(ConsumerMode::FullScanActive);
    } else if (modes.SimulationFill) {
        counters.unconsumedFrames = 0;
        take(ConsumerMode::SimulationFill);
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
    // Only the connection flags are cleared; repeat counts, patches and strip assignments are
    // kept.
    for (HeadState &head : heads) {
        head.active = false;
        head.silenceCounter = 0;
        head.positionConfirmed = false;
        head.present = false;
    }
}

} // namespace tintor
