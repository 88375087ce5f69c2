#pragma once

#include "JobRecipe.h"

#include <gtest/gtest.h>

namespace tintor::test
{

// A field's spectral reference as it loads after it was stored: all the points, those stored
// equal, the others as pairs of 0 (a field without spectral reference is stored as 31 pairs of
// "0" and loads so).
inline void expectStoredSpectrum(
    const JobRecipe::SpectralReference &stored, const JobRecipe::SpectralReference &loaded)
{
    ASSERT_EQ(loaded.pointCount, SpectralPoints);
    for (int j = stored.pointCount; j < loaded.pointCount; ++j)
        EXPECT_EQ(loaded.wavelength[j] + loaded.density[j], 0) << j;
    for (int j = 0; j < stored.pointCount; ++j) {
        EXPECT_EQ(loaded.wavelength[j], stored.wavelength[j]) << j;
        EXPECT_DOUBLE_EQ(loaded.density[j], stored.density[j]) << j;
    }
}

} // namespace tintor::test
