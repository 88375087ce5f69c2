/*
 * Computes a patch's colour quality figures: the ISO tolerance pair chosen by filter code, the Cp
 * and Cpk of a density against its alarm band, and the running Delta E sums and within-tolerance
 * counts that PatchColourQuality gathers one reading at a time.
 */
#include "ColourQuality.h"

#include <algorithm>

namespace tintor
{

SolidTolerances IsoSolidTolerances(int filterCode)
{
    constexpr int YellowFilter = 3;
    return SolidTolerances { 5, filterCode == YellowFilter ? 5.0 : 4.0 };
}

std::optional<Capability> DensityCapability(double mean, double deviation, double reference, double alarm)
{
    // Written as negations so that a NaN deviation or alarm also gives no result. Example:
    // reference 1.50, alarm 0.10, mean 1.52 and deviation 0.02 give Cp 0.20/0.12 = 1.67 and Cpk
    // min(0.08, 0.12)/0.06 = 1.33.
    if (!(deviation > 0) || !(alarm > 0))
        return std::nullopt;
    const double lower = reference - alarm;
    const double upper = reference + alarm;
    return Capability { (upper - lower) / (6 * deviation),
        std::min(upper - mean, mean - lower) / (3 * deviation) };
}

void PatchColourQuality::add(const Lab &measured, const Lab &reference, const SolidTolerances &limits)
{
    // The first reading becomes the OK print, so its own variation distance is 0 and it counts
    // within variation.
    if (count_ == 0)
        ok_ = measured;
    ++count_;
    const double ab = DeltaE(measured.L, measured.a, measured.b, reference.L, reference.a, reference.b);
    const double e00 = DeltaE2000(reference, measured);
    sumAb_ += ab;
    sum00_ += e00;
    max00_ = std::max(max00_, e00);
    if (ab <= limits.deviation)
        ++withinDeviation_;
    if (DeltaE(measured.L, measured.a, measured.b, ok_.L, ok_.a, ok_.b) <= limits.variation)
        ++withinVariation_;
}

} // namespace tintor
