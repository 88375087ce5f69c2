#pragma once

#include <optional>
#include <string_view>

namespace tintor
{

struct MeasurementFrame;
struct PatchReading;

// The stages a decoded measurement frame passes, in this order; the protocol drives them and
// stops at the first stage that fails. Colorimetry, recording and the consumers plug in here.
class MeasurementPipeline
{
public:
    virtual ~MeasurementPipeline() = default;

    // Repeat synchronisation, the head's last patch and the trigger offset. Returns the 0-based
    // patch number across the strip, or nothing when the frame cannot be placed.
    virtual std::optional<int> BeginFrame(const MeasurementFrame &frame) = 0;
    // Recording: whether the measurement table is open, and appending the frame's record to it.
    virtual bool RecordTableOpen() const = 0;
    virtual void AppendRecord(const MeasurementFrame &frame, int stripPatch, std::string_view line) = 0;
    // The spectral curve and visual density of the reading; false ends the frame.
    virtual bool BuildCurve(const MeasurementFrame &frame, int stripPatch, PatchReading &reading) = 0;
    // Completes the record appended above (called whether or not one was appended).
    virtual void CompleteRecord(const PatchReading &reading, bool appended) = 0;
    virtual void ComputeDisplayColour(PatchReading &reading) = 0;
    // Hands the reading to the one consumer the modes choose.
    virtual void HandOver(const PatchReading &reading) = 0;
    // The job's print repeat in 0.1 mm (0 = unknown), for the repeat frequency shown.
    virtual int RepeatLength() const = 0;
};

} // namespace tintor
