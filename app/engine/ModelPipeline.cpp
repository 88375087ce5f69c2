/*
 * Joins the measurement model, the colorimetry functions and an optional recorder into the
 * production pipeline. Frame placement and the handover are left to the model, the curve and
 * display colour to the colorimetry functions. With no recorder set, RecordTableOpen is false and
 * appending does nothing. A record is completed only when the caller says one was appended.
 */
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
    return BuildReadingCurve(frame, stripPatch, reading);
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
    // The model's counters hold the repeat length in 0.1 mm, 0 when unknown.
    return model_.counters.repeatLength;
}

} // namespace tintor
