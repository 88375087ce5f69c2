#pragma once

#include "Colorimetry.h"

#include <QtGlobal>
#include <optional>

namespace tintor
{

// Colour quality figures of a patch over a job, beside the density statistics: the colour
// difference of every reading to the job's reference (CIELAB and CIEDE2000), the share of
// readings within the ISO 12647-2 tolerances for solids and the process capability of the density.

// ISO 12647-2 (2004, Amd 1 2007) tolerances for the solids of the process inks, in Delta E*ab:
// the deviation of the OK print from the reference, and the variation of the production prints
// around the OK print (5 for yellow, 4 for the others).
struct SolidTolerances {
    double deviation = 5;
    double variation = 4;
};
// Yellow is recognised by its filter code (3, the blue filter).
SolidTolerances IsoSolidTolerances(int filterCode);

// Cp and Cpk of a density with mean and standard deviation against the limits reference - alarm and
// reference + alarm. Empty when the standard deviation is 0 or the alarm limit is not positive.
struct Capability {
    double cp = 0;
    double cpk = 0;
};
std::optional<Capability> DensityCapability(double mean, double deviation, double reference, double alarm);

// The running colour figures of one patch. The first reading of the run is the OK print the
// variation is measured against.
class PatchColourQuality
{
public:
    void clear() { *this = PatchColourQuality {}; }
    void add(const Lab &measured, const Lab &reference, const SolidTolerances &limits);

    qint64 count() const { return count_; }
    double meanDeltaEab() const { return count_ ? sumAb_ / static_cast<double>(count_) : 0; }
    double meanDeltaE00() const { return count_ ? sum00_ / static_cast<double>(count_) : 0; }
    double maxDeltaE00() const { return max00_; }
    // Per cent of readings within the deviation tolerance of the reference and within the
    // variation tolerance of the OK print.
    double deviationShare() const { return share(withinDeviation_); }
    double variationShare() const { return share(withinVariation_); }

private:
    double share(qint64 n) const
    {
        return count_ ? 100.0 * static_cast<double>(n) / static_cast<double>(count_) : 0;
    }

    qint64 count_ = 0;
    double sumAb_ = 0;
    double sum00_ = 0;
    double max00_ = 0;
    qint64 withinDeviation_ = 0;
    qint64 withinVariation_ = 0;
    Lab ok_ {};
};

} // namespace tintor
