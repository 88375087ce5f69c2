#include "Colorimetry.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace tintor;

namespace
{

constexpr std::array<int, 9> kChannelNm { 430, 470, 490, 510, 535, 570, 590, 625, 670 };

struct Curve {
    SpectralCurve values {};
    SpectralAxis axis {};
    int points = 0;
};

Curve curveOf(const std::array<int, 9> &channels)
{
    Curve c;
    c.points = BuildSpectralCurve(ChannelWavelengths, channels, 400, 700, 10, c.values, c.axis);
    return c;
}

int indexOf(const SpectralAxis &axis, int nm)
{
    for (int i = 0; i < SpectralPoints; ++i)
        if (axis[i] == nm)
            return i;
    return -1;
}

} // namespace

TEST(Colorimetry, AxisReplaces540And630ByTheChannelWavelengths)
{
    const Curve c = curveOf({ 100, 200, 300, 400, 500, 600, 700, 800, 900 });
    ASSERT_EQ(c.points, 31);
    const SpectralAxis expected { 400, 410, 420, 430, 440, 450, 460, 470, 480, 490, 500, 510, 520, 530, 535,
        550, 560, 570, 580, 590, 600, 610, 620, 625, 640, 650, 660, 670, 680, 690, 700 };
    EXPECT_EQ(c.axis, expected);
}

TEST(Colorimetry, CurvePassesThroughEveryChannelAndHoldsTheEnds)
{
    const std::array<int, 9> channels { 1200, 900, 640, 300, 150, 80, 60, 45, 40 };
    const Curve c = curveOf(channels);
    ASSERT_EQ(c.points, 31);
    for (int k = 0; k < 9; ++k) {
        const int i = indexOf(c.axis, kChannelNm[k]);
        ASSERT_GE(i, 0) << kChannelNm[k];
        EXPECT_NEAR(c.values[i], channels[k], 1e-9) << kChannelNm[k];
    }
    for (int i : { 0, 1, 2 })
        EXPECT_EQ(c.values[i], 1200.0);
    for (int i : { 28, 29, 30 })
        EXPECT_NEAR(c.values[i], 40.0, 1e-9);
    for (double v : c.values)
        EXPECT_GE(v, 0.0);
}

TEST(Colorimetry, EqualChannelsGiveAFlatCurve)
{
    for (int level : { 0, 1, 777, 2500 }) {
        std::array<int, 9> channels;
        channels.fill(level);
        const Curve c = curveOf(channels);
        for (double v : c.values)
            EXPECT_NEAR(v, level, 1e-9) << level;
    }
}

TEST(Colorimetry, LinearRampGivesAnSCurveWithFlatNodes)
{
    // 2 per nm: every slope is 2, every weight 0, so every node slope is 0.
    std::array<int, 9> channels;
    for (int k = 0; k < 9; ++k)
        channels[k] = 2 * kChannelNm[k] - 800;
    const Curve c = curveOf(channels);
    // Between 430 (60) and 470 (140) the Hermite cubic with zero end slopes: 60 + 80 (3t^2 - 2t^3).
    EXPECT_NEAR(c.values[indexOf(c.axis, 440)], 72.5, 1e-9);
    EXPECT_NEAR(c.values[indexOf(c.axis, 450)], 100.0, 1e-9);
    EXPECT_NEAR(c.values[indexOf(c.axis, 460)], 127.5, 1e-9);
    // Below the straight line in the first half of an interval, above it in the second.
    EXPECT_NEAR(c.values[indexOf(c.axis, 580)], 2 * 580 - 800, 1e-9); // the middle of 570 to 590
    EXPECT_LT(c.values[indexOf(c.axis, 600)], 2 * 600 - 800);
    EXPECT_GT(c.values[indexOf(c.axis, 620)], 2 * 620 - 800);
}

TEST(Colorimetry, AkimaDegenerateCases)
{
    // Exact at x = 0, and the slope rule carries the end slope into the next interval.
    const std::array<int, 4> x { 0, 10, 20, 40 };
    const std::array<int, 4> y { 5, 25, 15, 95 };
    std::array<AkimaCubic, 3> cubic;
    ASSERT_EQ(AkimaCoefficients(x, y, cubic), 3);
    EXPECT_EQ(cubic[0].d, 5.0);
    EXPECT_EQ(cubic[0].c, 0.0); // the first interval starts flat
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(cubic[k](x[k]), y[k], 1e-9);
        EXPECT_NEAR(cubic[k](x[k + 1]), y[k + 1], 1e-9);
    }
    auto slope = [](const AkimaCubic &p, double at) { return (3 * p.a * at + 2 * p.b) * at + p.c; };
    EXPECT_NEAR(slope(cubic[0], 10), slope(cubic[1], 10), 1e-9);
    // m = 2, -1, 4; m-1 = 5, m-2 = 8: w1 = |m1 - m0| = 3, w2 = |m-1 - m-2| = 3, end slope (3*-1 + 3*2)/6.
    EXPECT_NEAR(slope(cubic[0], 10), 0.5, 1e-9);

    // Exact at 0 also when 0 ends an interval.
    const std::array<int, 4> xn { -30, -20, 0, 10 };
    const std::array<int, 4> yn { 7, 3311, 9767, 1 };
    ASSERT_EQ(AkimaCoefficients(xn, yn, cubic), 3);
    EXPECT_EQ(cubic[1].d, 9767.0);
    EXPECT_EQ(cubic[2].d, 9767.0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(cubic[k](xn[k]), yn[k], 1e-9);
        EXPECT_NEAR(cubic[k](xn[k + 1]), yn[k + 1], 1e-9);
    }
    EXPECT_NEAR(slope(cubic[1], 0), slope(cubic[2], 0), 1e-9);

    // Two points at one wavelength: that interval is all zero, the others stay finite.
    const std::array<int, 4> xd { 430, 470, 470, 510 };
    ASSERT_EQ(AkimaCoefficients(xd, y, cubic), 3);
    EXPECT_EQ(cubic[1].a, 0.0);
    EXPECT_EQ(cubic[1].b, 0.0);
    EXPECT_EQ(cubic[1].c, 0.0);
    EXPECT_EQ(cubic[1].d, 0.0);
    for (const AkimaCubic &p : cubic)
        EXPECT_TRUE(std::isfinite(p(450)));

    // Too few points or no room for the result.
    EXPECT_EQ(AkimaCoefficients(std::span(x).first(1), y, cubic), 0);
    EXPECT_EQ(AkimaCoefficients(x, y, std::span(cubic).first(2)), 0);
}

TEST(Colorimetry, RoundsHalvesToEven)
{
    const std::pair<double, int> cases[] = {
        { 0.5, 0 },
        { 1.5, 2 },
        { 2.5, 2 },
        { -0.5, 0 },
        { -1.5, -2 },
        { 2.4999, 2 },
        { 2.5001, 3 },
        { 1e30, std::numeric_limits<int>::max() },
        { -1e30, std::numeric_limits<int>::min() },
        { std::nan(""), 0 },
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(RoundHalfEven(value), expected) << value;
    // An absurd channel value still gives a colour, not undefined arithmetic.
    EXPECT_LE(DisplayColour(std::numeric_limits<int>::min(), 0, 0), 0xFFFFFFu);
}

TEST(Colorimetry, VisualDensityWeighsTheCurve)
{
    SpectralCurve flat;
    flat.fill(1000.0);
    EXPECT_NEAR(VisualDensity(flat), 999.3058, 1e-3); // the weights sum to 99.93
    SpectralCurve zero {};
    EXPECT_EQ(VisualDensity(zero), 0.0f);
    SpectralCurve peak {};
    peak[17] = 1000.0; // 570 nm, the largest weight
    EXPECT_NEAR(VisualDensity(peak), 94.5784495, 1e-4);
}

TEST(Colorimetry, DisplayColourExamples)
{
    struct Case {
        int r, g, b;
        std::uint32_t colour;
    };
    const Case cases[] = {
        { 0, 0, 0, 0xFFFFFF },
        { 1500, 0, 0, 0xFFFF08 }, // red 255 x 10^-1.5 = 8.06
        { 0, 1500, 0, 0xFF08FF },
        { 0, 0, 1500, 0x08FFFF },
        // The common part is at most 2500, halved: all three 255 x 10^-(3000 - 1250)/1000 = 4.53.
        { 3000, 3000, 3000, 0x050505 },
        // m = 1000 / 2: 255 x 10^-0.5 = 80.6 and 255 x 10^-1.5 = 8.06.
        { 1000, 2000, 1000, 0x510851 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(DisplayColour(c.r, c.g, c.b), c.colour) << c.r << ' ' << c.g << ' ' << c.b;

    // From a curve: indices 22, 15 and 4 rounded to integers first.
    SpectralCurve curve {};
    curve[22] = 1499.5; // rounds to 1500 (even neighbour of .5 is 1500)
    EXPECT_EQ(DisplayColour(curve), 0xFFFF08u);
}

TEST(Colorimetry, LabOfWhiteAndDeltaE)
{
    const SpectralCurve white {};
    const Lab lab = CurveToLab(white);
    const double expectedL = 116 * std::cbrt(1049.82605556 / 1013.44933598735) - 16;
    EXPECT_NEAR(lab.L, expectedL, 1e-6);
    EXPECT_NEAR(lab.L, 101.4, 0.05);

    SpectralCurve black;
    black.fill(3000.0);
    const Lab dark = CurveToLab(black);
    EXPECT_LT(dark.L, 1.0); // the linear branch below epsilon
    EXPECT_GT(dark.L, 0.0);

    // Rows 400 to 690 nm are summed: a change at 700 nm leaves the colour alone, one at 690 does not.
    SpectralCurve edge {};
    edge[30] = 2000.0;
    const Lab sameAsWhite = CurveToLab(edge);
    EXPECT_EQ(sameAsWhite.L, lab.L);
    EXPECT_EQ(sameAsWhite.a, lab.a);
    EXPECT_EQ(sameAsWhite.b, lab.b);
    edge[29] = 2000.0;
    EXPECT_LT(CurveToLab(edge).L, lab.L);

    EXPECT_DOUBLE_EQ(DeltaE(50, 10, -10, 50, 13, -6), 5.0);
    EXPECT_DOUBLE_EQ(DeltaE(lab.L, lab.a, lab.b, lab.L, lab.a, lab.b), 0.0);
}

TEST(Colorimetry, DotAreaAndTintDensity)
{
    struct Case {
        double tint, solid, paper, percent;
    };
    const Case cases[] = {
        { 0.5, 1.5, 0.1, 62.68 }, { 0.5, 0.1, 0.1, 0.0 }, // solid equals paper
        { 1.5, 1.5, 0.1, 100.0 }, // tint equals solid
        { 0.1, 1.5, 0.1, 0.0 }, // tint equals paper
    };
    for (const Case &c : cases)
        EXPECT_NEAR(DotArea(c.tint, c.solid, c.paper), c.percent, 0.005)
            << c.tint << ' ' << c.solid << ' ' << c.paper;

    // TintDensity is the inverse of the dot area relative to paper.
    for (double fraction : { 0.0, 0.25, 0.5, 0.8, 1.0 }) {
        const double tint = TintDensity(fraction, 1.4);
        EXPECT_NEAR(DotArea(tint, 1.4, 0.0), fraction == 1.0 ? 100.0 : 100 * fraction, 1e-9) << fraction;
    }
    EXPECT_NEAR(TintDensity(1.0, 1.4), 1.4, 1e-12);
    EXPECT_TRUE(std::isfinite(TintDensity(1.5, 1.4)));
    EXPECT_EQ(TintDensity(1.0, 20.0), 20.0); // 10^-20 is lost beside 1: still the solid, not infinity
}
