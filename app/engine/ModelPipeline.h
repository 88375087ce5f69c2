#pragma once

#include "MeasurementPipeline.h"

namespace tintor
{

class MeasurementModel;
class MeasurementRecorder;

// The production pipeline: the measurement model's repeat and strip bookkeeping, the colorimetry
// of the reading, recording when a recorder is attached, and the model's consumer choice.
class ModelPipeline final : public MeasurementPipeline
{
public:
    explicit ModelPipeline(MeasurementModel &model, MeasurementRecorder *recorder = nullptr);

    void setRecorder(MeasurementRecorder *recorder) { recorder_ = recorder; }

    std::optional<int> BeginFrame(const MeasurementFrame &frame) override;
    bool RecordTableOpen() const override;
    void AppendRecord(const MeasurementFrame &frame, int stripPatch, std::string_view line) override;
    bool BuildCurve(const MeasurementFrame &frame, int stripPatch, PatchReading &reading) override;
    void CompleteRecord(const PatchReading &reading, bool appended) override;
    void ComputeDisplayColour(PatchReading &reading) override;
    void HandOver(const PatchReading &reading) override;
    int RepeatLength() const override;

private:
    MeasurementModel &model_;
    MeasurementRecorder *recorder_;
};

} // namespace tintor
