/*
 * Reconstructs spectral density curves from a few measured channels and derives colour values from
 * them. BuildSpectralCurve() fits a piecewise cubic through the channel points with
 * AkimaCoefficients() and samples it on a regular wavelength grid. VisualDensity(),
 * DisplayColour() and CurveToLab() then read the curve entry by entry against the rows of
 * ColourMatchingTable, treating entries as densities in thousandths. Lab results feed DeltaE() and
 * DeltaE2000(), while DotArea() and TintDensity() convert between tint densities and dot
 * percentages. All shared data is constant.
 */
#include "Colorimetry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tintor
{

// Has one row per 10 nm from 400 to 700 nm, and curve entry i lines up with row i. CurveToLab()
// reads the x, y and z weights and VisualDensity() reads the visual weight.
const std::array<ColourMatchingRow, SpectralPoints> ColourMatchingTable { {
    { 400, 0.70471919, 0.01950166, 3.34138395, 0.0005454 },
    { 410, 2.45612826, 0.06830419, 11.70767641, 0.00196655 },
    { 420, 8.05919368, 0.23989265, 38.71867421, 0.00778611 },
    { 430, 16.3991924, 0.67006211, 80.03776324, 0.02652581 },
    { 440, 26.03973036, 1.71963305, 130.62183106, 0.06118588 },
    { 450, 29.31290371, 3.31317769, 154.50829801, 0.11655257 },
    { 460, 26.33444741, 5.43351735, 151.1604526, 0.2102807 },
    { 470, 17.84056495, 8.30842854, 117.5891946, 0.36160661 },
    { 480, 9.09217349, 13.21616436, 77.28443486, 0.62153214 },
    { 490, 2.94265977, 19.1231517, 42.76371363, 1.03937952 },
    { 500, 0.46891368, 30.91002391, 26.02949382, 1.79217627 },
    { 510, 0.89829614, 48.58526429, 15.28069346, 3.07998104 },
    { 520, 6.14434814, 68.9503268, 7.59910195, 4.7713123 },
    { 530, 16.89544647, 87.99924385, 4.30400014, 6.32251576 },
    { 540, 29.25700873, 96.11290058, 2.04516969, 7.60038766 },
    { 550, 44.34771759, 101.79669219, 0.89524184, 8.56893857 },
    { 560, 59.45, 99.5, 0.39, 9.22283777 },
    { 570, 74.4860263, 93.04644671, 0.20524951, 9.45784495 },
    { 580, 90.64451911, 86.06431477, 0.16322552, 9.22865882 },
    { 590, 95.97064564, 70.78805296, 0.10286243, 8.54151662 },
    { 600, 103.78486614, 61.65340852, 0.07816597, 7.54736237 },
    { 610, 99.55215072, 49.94487514, 0.03375996, 6.35718158 },
    { 620, 84.6507668, 37.74585514, 0.01882339, 5.07202501 },
    { 630, 61.5120323, 25.37467086, 0.00478767, 3.70513372 },
    { 640, 44.29584257, 17.30692666, 0.00197793, 2.56260487 },
    { 650, 27.133419, 10.24083186, 0.0, 1.63677192 },
    { 660, 16.19942986, 5.99251195, 0.0, 0.97229658 },
    { 670, 9.00732539, 3.29787657, 0.0, 0.53025663 },
    { 680, 4.63907954, 1.68621664, 0.0, 0.2921934 },
    { 690, 1.98461279, 0.71778286, 0.0, 0.14588082 },
    { 700, 1.0411473, 0.37597729, 0.0, 0.07534604 },
} };

namespace
{

// These are the CIE L*a*b* threshold and slope used by lab() below.
constexpr double Epsilon = 216.0 / 24389.0;
constexpr double Kappa = 24389.0 / 27.0;
// Curves hold density × 1000, so exp(-d × DensityToLn) = 10^(-d/1000); for example, d = 1000 gives
// reflectance 0.1.
constexpr double DensityToLn = 2.302585092994045684 / 1000.0; // ln 10 per density unit x 1000

// Hermite cubic through (x0, y0) and (x1, y1) with slopes s0 and s1, expanded in absolute x.
// Built from the form relative to x0, or relative to x1 when that is 0, so it is exact when either
// end is at 0 and never divides by x0 or x1.
AkimaCubic hermite(int x0, int x1, double y0, double y1, double s0, double s1)
{
    // Two points at one wavelength cannot define a cubic, so the interval gets a value-initialised
    // cubic.
    if (x0 == x1)
        return {};
    // The constant term of the expansion equals the value at the expansion point exactly, so the
    // curve is exact at whichever end is 0 (x0 = 0 already expands about 0).
    const bool fromEnd = x1 == 0;
    const double h = double(x1) - double(x0);
    const double delta = (y1 - y0) / h;
    // The quadratic coefficient of the same Hermite cubic is written relative to x1 (t = x - x1,
    // which runs from -h to 0) or relative to x0. The cubic coefficient is the same in both forms.
    const double c2 = fromEnd ? (s0 + 2 * s1 - 3 * delta) / h : (3 * delta - 2 * s0 - s1) / h;
    const double c3 = (s0 + s1 - 2 * delta) / (h * h);
    const double p = fromEnd ? x1 : x0;
    const double yp = fromEnd ? y1 : y0;
    const double sp = fromEnd ? s1 : s0;
    // Expanding yp + sp·t + c2·t² + c3·t³ with t = x - p gives these coefficients, so a caller
    // evaluates at the absolute wavelength.
    AkimaCubic cubic;
    cubic.a = c3;
    cubic.b = c2 - 3 * c3 * p;
    cubic.c = sp - 2 * c2 * p + 3 * c3 * p * p;
    cubic.d = yp - sp * p + c2 * p * p - c3 * p * p * p;
    return cubic;
}

double lab(double t)
{
    // This is the cube root above the threshold and the linear segment below it, so that L* stays
    // finite and continuous near black.
    return t > Epsilon ? std::cbrt(t) : (Kappa * t + 16) / 116;
}

} // namespace

int AkimaCoefficients(std::span<const int> x, std::span<const int> y, std::span<AkimaCubic> out)
{
    // Points beyond MaxSplinePoints are ignored. out needs room for n - 1 cubics, otherwise
    // nothing is written and 0 is returned.
    const int n = static_cast<int>(std::min({ x.size(), y.size(), std::size_t(MaxSplinePoints) }));
    if (n < 2 || static_cast<int>(out.size()) < n - 1)
        return 0;

    // slope[k + 2] is m_k for k = -2 .. n.
    std::array<double, MaxSplinePoints + 3> slope {};
    // Shifts by 2 so that the two extrapolated slopes before the first interval fit at indices 0
    // and 1.
    auto m = [&slope](int k) -> double & { return slope[static_cast<std::size_t>(k + 2)]; };
    for (int k = 0; k <= n - 2; ++k)
        // Two channels at one wavelength have no slope between them; their interval stays flat.
        m(k) = x[k + 1] == x[k] ? 0.0 : (double(y[k + 1]) - y[k]) / (double(x[k + 1]) - x[k]);
    // With only one interval, every extrapolated slope equals it.
    if (n == 2) {
        m(-2) = m(-1) = m(1) = m(2) = m(0);
    } else {
        // Outside the points, slopes continue linearly: each one is twice its neighbour minus the
        // next.
        m(-1) = 2 * m(0) - m(1);
        m(-2) = 2 * m(-1) - m(0);
        m(n - 1) = 2 * m(n - 2) - m(n - 3);
        m(n) = 2 * m(n - 1) - m(n - 2);
    }

    // The first interval starts flat, and every later interval starts with the previous interval's
    // end slope, so adjacent cubics join with equal slope.
    double startSlope = 0;
    for (int k = 0; k <= n - 2; ++k) {
        const double w1 = std::fabs(m(k + 1) - m(k));
        const double w2 = std::fabs(m(k - 1) - m(k - 2));
        const double sum = w1 + w2;
        // When both weights are 0 the numerator is 0 too, so the end slope is 0; the 2 only avoids
        // dividing by zero.
        const double endSlope = (w1 * m(k + 1) + w2 * m(k)) / (sum == 0 ? 2.0 : sum);
        // Example: x {400, 500} and y {100, 300} give all slopes equal to 2 and both weights 0, so
        // the cubic rises from 100 to 300 with slope 0 at both ends.
        out[k] = hermite(x[k], x[k + 1], y[k], y[k + 1], startSlope, endSlope);
        startSlope = endSlope;
    }
    return n - 1;
}

int BuildSpectralCurve(std::span<const int> channelWavelengths, std::span<const int> channels, int start,
    int end, int step, SpectralCurve &values, SpectralAxis &wavelengths)
{
    const int n = static_cast<int>(
        std::min({ channelWavelengths.size(), channels.size(), std::size_t(MaxSplinePoints) }));
    if (n < 1 || step <= 0)
        return 0;
    std::array<AkimaCubic, MaxSplinePoints - 1> cubic {};
    // With one channel this writes nothing and the middle loop is skipped, so the curve is
    // constant: channels[0] before x[0] and that held value after it.
    AkimaCoefficients(channelWavelengths.first(n), channels.first(n), cubic);
    const auto x = channelWavelengths;

    int i = 0;
    int c = start;
    // Grid points before the first channel repeat its value, clamped at 0.
    while (c < x[0] && i < SpectralPoints) {
        wavelengths[i] = c;
        values[i] = std::max(double(channels[0]), 0.0);
        c += step;
        ++i;
    }
    int k = 0;
    // Each sample moves at most one interval ahead and is evaluated on the current interval's
    // cubic; negative results are clamped to 0.
    while (n >= 2 && c <= x[n - 1] && k <= n - 2 && i < SpectralPoints) {
        if (c > x[k + 1])
            ++k;
        if (k > n - 2)
            break;
        // With start 400, step 10 and x[0] = 405, the loop records 400 and reaches 410. That snaps
        // back to 405, which is recorded; rounding up then gives 410, and the step takes c to 420.
        if (std::abs(c - x[k]) < step)
            c = x[k];
        wavelengths[i] = c;
        values[i] = std::max(cubic[k](c), 0.0);
        ++i;
        // This rounds c up to the next multiple of step, also for negative c, so later samples
        // stay on the grid.
        if (c % step != 0)
            c += step - ((c % step) + step) % step;
        c += step;
    }
    // Grid points past the last channel, up to end, repeat the last recorded value, or 0 when
    // nothing was recorded.
    while (c <= end && i < SpectralPoints) {
        wavelengths[i] = c;
        values[i] = i > 0 ? values[i - 1] : 0.0;
        c += step;
        ++i;
    }
    return i;
}

float VisualDensity(const SpectralCurve &curve)
{
    float sum = 0;
    for (int i = 0; i < SpectralPoints; ++i)
        sum = static_cast<float>(sum + ColourMatchingTable[i].visual * curve[i] / 1000.0);
    // Sums visual weight × density / 1000 in float, then scales the sum by 10.
    return sum * 10.0f;
}

int RoundHalfEven(double value)
{
    // The default floating-point rounding mode rounds halves to the even neighbour. Values beyond the
    // integer range saturate instead of being undefined.
    const double rounded = std::nearbyint(value);
    // The negated comparison also catches NaN, which returns 0. Rounding to exactly the minimum
    // returns the minimum, and values below it saturate.
    if (!(rounded > double(std::numeric_limits<int>::min())))
        return std::isnan(rounded) ? 0 : std::numeric_limits<int>::min();
    if (rounded >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(rounded);
}

std::uint32_t DisplayColour(int red, int green, int blue)
{
    // m is half the smallest density, capped at 1250, and is subtracted from each channel to
    // brighten the colour. Each channel is 255 · 10^(-(d - m)/1000), keeping only its low 8 bits.
    const double m = std::min({ 2500, red, green, blue }) / 2.0;
    auto channel = [m](int density) {
        return static_cast<std::uint32_t>(RoundHalfEven(255.0 * std::pow(10.0, -(density - m) / 1000.0)))
            & 0xFFu;
    };
    // Red sits in the lowest byte and blue in the third. For example, all densities 1000 give m =
    // 500 and 255 · 10^-0.5 ≈ 80.64, which rounds to 81, so the result is 0x515151.
    return channel(red) + 256u * channel(green) + 65536u * channel(blue);
}

std::uint32_t DisplayColour(const SpectralCurve &curve)
{
    // Entries 22, 15 and 4 line up with the table's 620, 550 and 440 nm rows.
    return DisplayColour(RoundHalfEven(curve[22]), RoundHalfEven(curve[15]), RoundHalfEven(curve[4]));
}

Lab CurveToLab(const SpectralCurve &curve)
{
    double X = 0, Y = 0, Z = 0;
    // Rows 400 to 690 nm; the 700 nm row is not summed.
    for (int i = 0; ColourMatchingTable[i].nm != 700; ++i) {
        const double reflectance = std::exp(-curve[i] * DensityToLn); // 1 / 10^(density / 1000)
        X += ColourMatchingTable[i].x * reflectance;
        Y += ColourMatchingTable[i].y * reflectance;
        Z += ColourMatchingTable[i].z * reflectance;
    }
    // Each sum is normalised by its reference white constant before the L*a*b* transfer.
    const double fx = lab(X / WhiteX), fy = lab(Y / WhiteY), fz = lab(Z / WhiteZ);
    return { 116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz) };
}

double DeltaE(double L1, double a1, double b1, double L2, double a2, double b2)
{
    return std::sqrt((L2 - L1) * (L2 - L1) + (a2 - a1) * (a2 - a1) + (b2 - b1) * (b2 - b1));
}

double DeltaE2000(const Lab &first, const Lab &second)
{
    constexpr double pi = 3.14159265358979323846;
    constexpr double toRad = pi / 180;
    constexpr double pow25to7 = 6103515625.0; // 25^7
    const double c1 = std::hypot(first.a, first.b);
    const double c2 = std::hypot(second.a, second.b);
    const double cMean7 = std::pow((c1 + c2) / 2, 7);
    // g grows as the mean chroma falls, stretching a* of near-neutral colours. It is 0.5 at chroma
    // 0 and approaches 0 for large chroma.
    const double g = 0.5 * (1 - std::sqrt(cMean7 / (cMean7 + pow25to7)));
    const double a1 = (1 + g) * first.a;
    const double a2 = (1 + g) * second.a;
    const double cp1 = std::hypot(a1, first.b);
    const double cp2 = std::hypot(a2, second.b);
    const auto hue = [](double b, double a) {
        // A colour with a' = b = 0 has no hue, and 0 is used.
        if (a == 0 && b == 0)
            return 0.0;
        const double h = std::atan2(b, a) / toRad;
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(first.b, a1);
    const double h2 = hue(second.b, a2);
    const double dL = second.L - first.L;
    const double dC = cp2 - cp1;
    double dh = 0;
    // If either colour has zero chroma, the hue difference stays 0; otherwise it is wrapped into
    // -180..180 degrees.
    if (cp1 * cp2 != 0) {
        dh = h2 - h1;
        if (dh > 180)
            dh -= 360;
        else if (dh < -180)
            dh += 360;
    }
    const double dH = 2 * std::sqrt(cp1 * cp2) * std::sin(dh * toRad / 2);
    const double lMean = (first.L + second.L) / 2;
    const double cpMean = (cp1 + cp2) / 2;
    // When either chroma is 0 the mean hue is the plain sum; otherwise the average is taken along
    // the shorter arc.
    double hMean = h1 + h2;
    if (cp1 * cp2 != 0) {
        if (std::abs(h1 - h2) <= 180)
            hMean = (h1 + h2) / 2;
        else if (h1 + h2 < 360)
            hMean = (h1 + h2 + 360) / 2;
        else
            hMean = (h1 + h2 - 360) / 2;
    }
    const double t = 1 - 0.17 * std::cos((hMean - 30) * toRad) + 0.24 * std::cos(2 * hMean * toRad)
        + 0.32 * std::cos((3 * hMean + 6) * toRad) - 0.20 * std::cos((4 * hMean - 63) * toRad);
    const double dTheta = 30 * std::exp(-((hMean - 275) / 25) * ((hMean - 275) / 25));
    const double cpMean7 = std::pow(cpMean, 7);
    const double rc = 2 * std::sqrt(cpMean7 / (cpMean7 + pow25to7));
    const double l50 = (lMean - 50) * (lMean - 50);
    const double sl = 1 + 0.015 * l50 / std::sqrt(20 + l50);
    const double sc = 1 + 0.045 * cpMean;
    const double sh = 1 + 0.015 * cpMean * t;
    const double rt = -std::sin(2 * dTheta * toRad) * rc;
    const double l = dL / sl, c = dC / sc, h = dH / sh;
    // The lightness, chroma and hue weights are all 1. Clamping at 0 stops rounding from making
    // the root negative.
    return std::sqrt(std::max(0.0, l * l + c * c + h * h + rt * c * h));
}

double DotArea(double tint, double solid, double paper)
{
    // Paper equal to tint or to solid returns 0 before the solid test, so three equal densities
    // give 0.
    if (tint == paper || paper == solid)
        return 0;
    if (tint == solid)
        return 100;
    const double q = 1 - std::pow(10.0, -(solid - paper));
    if (q == 0)
        return 100;
    // Example: paper 0.1, solid 1.5 and tint 0.5 give (1 - 10^-0.4) / (1 - 10^-1.4) ≈ 0.602 /
    // 0.960, or about 62.7 %.
    return 100 * (1 - std::pow(10.0, -(tint - paper))) / q;
}

double TintDensity(double fraction, double solid)
{
    // Outside 0 to 1 the logarithm would have no real value.
    fraction = std::clamp(fraction, 0.0, 1.0);
    // This uses paper density 0. For example, fraction 0.5 with solid 1.0 gives reflectance 0.55
    // and density ≈ 0.26, and DotArea(0.26, 1.0, 0) returns about 50.
    const double reflectance = 1 - (1 - std::pow(10.0, -solid)) * fraction;
    // A full dot of a solid too dark for double precision: the tint is the solid itself.
    if (reflectance <= 0)
        return solid;
    return -std::log10(reflectance);
}

} // namespace tintor
