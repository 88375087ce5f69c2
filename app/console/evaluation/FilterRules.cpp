/*
 * Picks a filter index from a spectral curve and tells whether a curve is flat.
 */
#include "FilterRules.h"

#include <algorithm>

namespace tintor
{

int FilterCandidate(const SpectralCurve &d, bool cmyk)
{
    if (cmyk) {
        const double y = d[3];
        const double m = d[14];
        const double c = d[23];
        // When y, m and c are all below 100, one of them must beat both others by more than 15.
        // Example: y 50, m 40, c 80 gives 55 < 80 and 65 < 80, so 23.
        if (y < 100 && m < 100 && c < 100) {
            if (m + 15 < c && y + 15 < c)
                return 23;
            if (c + 15 < m && y + 15 < m)
                return 14;
            if (m + 15 < y && c + 15 < y)
                return 3;
            return BlackFilter;
        }
        const double low = m * 70 / 100;
        const double high = m * 130 / 100;
        // y and c both within 70% to 130% of m count as black.
        if (low < y && y < high && low < c && c < high)
            return BlackFilter;
        if (y > m * 199 / 100 && y > c * 199 / 100)
            return 3;
        if ((m > 500 && y * 120 / 100 < m && c * 199 / 100 < m)
            || (m <= 500 && y * 110 / 100 < m && c * 199 / 100 < m))
            return 14;
        int code = 3;
        double value = y / 10;
        if (m / 10 > value) {
            code = 14;
            value = m / 10;
        }
        if (c / 10 > value)
            code = 23;
        return code;
    }

    int code = 3;
    double g = d[3] / 10;
    for (int k : FilterCandidates) {
        // Without cmyk, each candidate's three-point sum over 30 is compared with the best single
        // value over 10 found so far.
        if ((d[k - 1] + d[k] + d[k + 1]) / 30 > g) {
            code = k;
            g = d[k] / 10;
        }
    }
    return code;
}

bool IsFlatSpectrum(const SpectralCurve &d, int checkBlack)
{
    double high = 0;
    double low = 2500;
    for (double v : d) {
        high = std::max(high, v);
        low = std::min(low, v);
    }
    // Span as a percentage of the peak: high 200 and low 180 give 10, so a checkBlack of 15 counts
    // as flat. The max with 1 avoids dividing by zero on an all-zero curve.
    return checkBlack > (high - low) / std::max(high, 1.0) * 100;
}

} // namespace tintor
