#pragma once

namespace tintor
{

class MeasurementTable;

// The measurement record of the frame just evaluated, completed with the console's result.
class ReadingRecordCompletion
{
public:
    virtual ~ReadingRecordCompletion() = default;
    // meas = the evaluated density x 100, rif = the reference, alarm and pre-alarm 1 when the
    // reading was classified so, else 0.
    virtual void CompleteMeasurement(double measured, double reference, int alarm, int prealarm) = 0;
};

// Completion on the job's measurement table.
class MeasurementTableCompletion final : public ReadingRecordCompletion
{
public:
    explicit MeasurementTableCompletion(MeasurementTable &table)
        : table_(table)
    {
    }
    void CompleteMeasurement(double measured, double reference, int alarm, int prealarm) override;

private:
    MeasurementTable &table_;
};

} // namespace tintor
