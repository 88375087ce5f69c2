/*
 * Passes readings and reference storage on to MeasurementEvaluation. It also answers field queries
 * with 1-based field and head numbers, giving false or 0 outside the valid ranges or when nothing
 * has been measured.
 */
#include "EvaluationConsoleLink.h"

#include "MeasurementEvaluation.h"

namespace tintor
{

void EvaluationConsoleLink::AddReading(const PatchReading &reading)
{
    evaluation_.AddReading(reading);
}

bool EvaluationConsoleLink::hasMeasuredValues(int field, int head) const
{
    if (field < 1 || field > MeasurementEvaluation::Fields || head < 1 || head > MeasurementEvaluation::Heads)
        return false;
    return !evaluation_.history(field, head).empty();
}

double EvaluationConsoleLink::lastDensity(int field, int head) const
{
    // No readings yet gives a density of 0.
    if (!hasMeasuredValues(field, head))
        return 0;
    return evaluation_.history(field, head).last();
}

int EvaluationConsoleLink::currentSpectrum(int field, int head, std::array<int, SpectralPoints> &wavelength,
    std::array<double, SpectralPoints> &density) const
{
    if (field < 1 || field > MeasurementEvaluation::Fields || head < 1 || head > MeasurementEvaluation::Heads
        || !evaluation_.hasCurrentSpectrum(field, head))
        return 0;
    const SpectralCurve &curve = evaluation_.currentSpectrum(field, head);
    const SpectralAxis &axis = evaluation_.currentAxis(field, head);
    // Copies the wavelength axis as it is and divides each curve value by 1000: a stored 1500
    // becomes 1.5.
    for (size_t i = 0; i < static_cast<size_t>(SpectralPoints); ++i) {
        wavelength[i] = axis[i];
        density[i] = curve[i] / 1000;
    }
    // Returns the point count on success and 0 when nothing was copied.
    return SpectralPoints;
}

void EvaluationConsoleLink::StoreReferenceSpectrum(int field, int head)
{
    evaluation_.StoreReferenceSpectrum(field, head);
}

} // namespace tintor
