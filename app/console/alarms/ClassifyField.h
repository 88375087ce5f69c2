#pragma once

#include <cstdint>

namespace tintor
{

// Evaluation class of a field's density; the values are the panel states of the alarms.
enum class FieldClass : uint8_t { InTolerance = 0, Prealarm = 3, Alarm = 4 };

// The tolerance decision for a density d (x 100) against reference r, pre-alarm tolerance pt and
// alarm tolerance at (all x 100): in tolerance strictly inside r +/- pt, pre-alarm strictly inside
// r +/- at, alarm otherwise. A pre-alarm band wider than the alarm band is never reached.
constexpr FieldClass ClassifyField(int d, int r, int pt, int at)
{
    if (r - pt < d && d < r + pt)
        return FieldClass::InTolerance;
    if (r - at < d && d < r + at)
        return FieldClass::Prealarm;
    return FieldClass::Alarm;
}

} // namespace tintor
