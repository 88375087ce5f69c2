#pragma once

#include "MeasurementModel.h"
#include "ReferenceScan.h"

namespace tintor
{

// The reference scan as the engine's consumer while it lives: RecipeMeasuring hands each reading
// to ReferenceScan::RecipeReading, StripScanActive hands head and patch to
// ReferenceScan::StripScanReading.
class ScanConsumers
{
public:
    ScanConsumers(MeasurementModel &model, ReferenceScan &scan);
    ~ScanConsumers();
    ScanConsumers(const ScanConsumers &) = delete;
    ScanConsumers &operator=(const ScanConsumers &) = delete;

private:
    class RecipeConsumer final : public ReadingConsumer
    {
    public:
        explicit RecipeConsumer(ReferenceScan &scan) : scan_(scan) { }
        bool takeReading(const PatchReading &reading) override { return scan_.RecipeReading(reading); }

    private:
        ReferenceScan &scan_;
    };
    class StripConsumer final : public ReadingConsumer
    {
    public:
        explicit StripConsumer(ReferenceScan &scan) : scan_(scan) { }
        bool takeReading(const PatchReading &reading) override
        {
            scan_.StripScanReading(reading.head, reading.patch);
            return true;
        }

    private:
        ReferenceScan &scan_;
    };

    MeasurementModel &model_;
    RecipeConsumer recipe_;
    StripConsumer strip_;
};

} // namespace tintor
