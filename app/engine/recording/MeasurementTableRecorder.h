#pragma once

#include "MeasurementRecord.h"
#include "MeasurementRecorder.h"

namespace tintor
{

class MeasurementModel;
class MeasurementTable;

// Frame processing's recording steps on the job's measurement table: the record is started with
// the head, web position, patch and channels, and taken into the table once the curve has given
// the visual density. Allocates nothing.
class MeasurementTableRecorder final : public MeasurementRecorder
{
public:
    MeasurementTableRecorder(MeasurementTable &table, const MeasurementModel &model)
        : table_(table)
        , model_(model)
    {
    }

    bool isOpen() const override;
    void appendRecord(const MeasurementFrame &frame, int stripPatch, std::string_view line) override;
    void completeRecord(const PatchReading &reading) override;

private:
    MeasurementTable &table_;
    const MeasurementModel &model_;
    MeasurementRecord record_;
    bool started_ = false;
};

} // namespace tintor
