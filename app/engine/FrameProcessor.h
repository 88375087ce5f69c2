#pragma once

#include "FrameInput.h"

#include <QObject>

namespace tintor
{

class MeasurementModel;
class MeasurementRecorder;
struct FrameCut;

// From a cut measurement frame to a reading: the model's repeat synchronisation, last patch and
// trigger offset, the record of the frame in the job's measurement table, the spectral curve,
// visual density and display colour, and the hand-over to the consumer the model chooses.
class FrameProcessor final : public QObject, public FrameInput
{
    Q_OBJECT
public:
    explicit FrameProcessor(MeasurementModel &model, QObject *parent = nullptr);

    // The measurement table of the running job; nullptr while none is open (frames are then
    // processed without records).
    void setRecorder(MeasurementRecorder *recorder) { recorder_ = recorder; }
    MeasurementRecorder *recorder() const { return recorder_; }

    bool frameReceived(const FrameCut &cut, std::string_view line, bool record) override;

signals:
    // A frame of the head at this position (0 to 3) entered the model: its repeat count moved.
    void frameCounted(int position);

private:
    MeasurementModel &model_;
    MeasurementRecorder *recorder_ = nullptr;
};

} // namespace tintor
