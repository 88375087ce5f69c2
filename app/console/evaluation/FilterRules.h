#pragma once

#include "Colorimetry.h"
#include "EngineLimits.h"

#include <array>

namespace tintor
{

// The filter code rules of a field's first curves. Pure functions over a spectral density curve
// D (x 1000, 31 points from 400 nm in steps of 10).
inline constexpr std::array<int, 8> FilterCandidates { 7, 9, 11, 14, 17, 19, 23, 27 };

// A code at which a density can be read: a curve index 1 to 30, or 64 for the visual density.
constexpr bool ValidFilterCode(int code)
{
    return (code >= 1 && code < SpectralPoints) || code == BlackFilter;
}

// The code the curve asks for: with cmyk the yellow (3), magenta (14), cyan (23) or visual (64)
// rules, otherwise the strongest of 3 and the candidates.
int FilterCandidate(const SpectralCurve &d, bool cmyk);

// Flat curve: the spread of its values is below checkBlack per cent of its maximum.
bool IsFlatSpectrum(const SpectralCurve &d, int checkBlack);

} // namespace tintor
