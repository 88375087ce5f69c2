#pragma once

#include "EngineLimits.h"

#include <array>
#include <cstdint>

namespace tintor
{

// In-memory copy of one row of the trigger table. Lengths in 1/100 mm.
struct TriggerDef {
    std::int16_t triggerNo = 0;
    int patchCount = 0;
    std::array<int, TriggersPerStrip> distance {}; // Trigger1 to Trigger5
    int patchLength = 0;
    int delay = 0;
    bool enabled = false;
};

} // namespace tintor
