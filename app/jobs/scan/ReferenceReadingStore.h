#pragma once

#include "PatchReading.h"

namespace tintor
{

// The console's reference operations during a scan: they store a reading as the reference data of
// its field (display colour, spectral reference) and count it back through the scan's reference
// measuring (ReferenceScan::countReferenceReading and the others).
class ReferenceReadingStore
{
public:
    virtual ~ReferenceReadingStore() = default;
    virtual void storeReferenceReading(const PatchReading &reading) = 0;
};

} // namespace tintor
