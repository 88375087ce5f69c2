#pragma once

#include "EngineLimits.h"

#include <QString>
#include <array>
#include <cstdint>

namespace tintor
{

// In-memory copy of one row of the strip table.
struct TStrip {
    std::int16_t stripNo = 0;
    QString stripName;
    std::array<int, TriggersPerStrip> triggerNo {}; // in measuring order; 0 = unused or not a number
    bool enabled = false;
};

} // namespace tintor
