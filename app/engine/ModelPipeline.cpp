#include "ModelPipeline.h"

#include "Colorimetry.h"
#include "MeasurementFrame.h"
#include "MeasurementModel.h"
#include "MeasurementRecorder.h"

#include <span>

namespace tintor
{

ModelPipeline::ModelPipeline(MeasurementModel &model, MeasurementRecorder *recorder)
    : model_(model)
    , recorder_(recorder)
{
}

std::optional<int> ModelPipeline::BeginFrame(const MeasurementFrame &frame)
{
    return model_.BeginFrame(frame);
}

bool ModelPipeline::RecordTableOpen() const
{
    return recorder_ && recorder_->isOpen();
}

void ModelPipeline::AppendRecord(const MeasurementFrame &frame, int stripPatch, std::string_view line)
{
    if (recorder_)
        recorder_->appendRecord(frame, stripPatch, line);
}

bool ModelPipeline::BuildCurve(const MeasurementFrame &frame, int stripPatch, PatchReading &reading)
{
    if (stripPatch < 0 || stripPatch >= PatchSlots || frame.head < 0 || frame.head >= HeadPositions)
        return false;
    const int points = BuildSpectralCurve(std::span<const int>(ChannelWavelengths).first(SpectralChannels),
        frame.channels, 400, 700, 10, reading.curve, reading.axis);
    if (points != SpectralPoints)
        return false;
    reading.head = frame.head + 1;
    reading.patch = stripPatch + 1;
    reading.repeatCounter = frame.repeatCounter;
    reading.visualDensity = RoundHalfEven(VisualDensity(reading.curve));
    return true;
}

void ModelPipeline::CompleteRecord(const PatchReading &reading, bool appended)
{
    if (appended && recorder_)
        recorder_->completeRecord(reading);
}

void ModelPipeline::ComputeDisplayColour(PatchReading &reading)
{
    reading.displayColour = DisplayColour(reading.curve);
}

void ModelPipeline::HandOver(const PatchReading &reading)
{
    model_.HandOver(reading);
}

int ModelPipeline::RepeatLength() const
{
    return model_.counters.repeatLength;
}

} // namespace tintor
