#pragma once

#include "MeasurementModel.h"
#include "ReferenceScan.h"

namespace tintor
{

// Connects the scan to the engine's consumer modes: RecipeMeasuring hands each reading to
// ReferenceScan::RecipeReading, StripScanActive to ReferenceScan::StripScanReading.
void InstallScanConsumers(MeasurementModel::Consumers &consumers, ReferenceScan &scan);
// Removes them again (the editor's scan object is going away).
void RemoveScanConsumers(MeasurementModel::Consumers &consumers);

} // namespace tintor
