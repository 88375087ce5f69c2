#include "ScanConsumers.h"

namespace tintor
{

void InstallScanConsumers(MeasurementModel::Consumers &consumers, ReferenceScan &scan)
{
    consumers.recipeReading = [&scan](const PatchReading &reading) { return scan.RecipeReading(reading); };
    consumers.stripScanReading = [&scan](int head, int patch) { scan.StripScanReading(head, patch); };
}

void RemoveScanConsumers(MeasurementModel::Consumers &consumers)
{
    consumers.recipeReading = nullptr;
    consumers.stripScanReading = nullptr;
}

} // namespace tintor
