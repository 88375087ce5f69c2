#pragma once

#include <string_view>

namespace tintor
{

struct MeasurementFrame;
struct PatchReading;

// Where measured frames are recorded: the open measurement table of the job.
class MeasurementRecorder
{
public:
    virtual ~MeasurementRecorder() = default;
    virtual bool isOpen() const = 0;
    virtual void appendRecord(const MeasurementFrame &frame, int stripPatch, std::string_view line) = 0;
    virtual void completeRecord(const PatchReading &reading) = 0;
};

} // namespace tintor
