#pragma once

#include "EngineLimits.h"

#include <array>
#include <cstdint>
#include <span>

namespace tintor
{

// Colour arithmetic of the measuring system. Pure functions: no state, no allocation.

using SpectralCurve = std::array<double, SpectralPoints>; // spectral density x 1000
using SpectralAxis = std::array<int, SpectralPoints>; // nm

// Centre wavelengths of the fifteen channel fields of a frame; only the first nine are used.
inline constexpr std::array<int, 15> ChannelWavelengths { 430, 470, 490, 510, 535, 570, 590, 625, 670, 670,
    670, 670, 670, 670, 670 };

struct ColourMatchingRow {
    int nm;
    double x, y, z; // CIE 1931 2-degree observer times the D50 illuminant, as the system holds them
    double visual; // weighting of the visual density
};
extern const std::array<ColourMatchingRow, SpectralPoints> ColourMatchingTable;

// Reduced reference white.
inline constexpr double WhiteX = 1011.7053159 * 0.974;
inline constexpr double WhiteY = 1050.20656579 * 0.965;
inline constexpr double WhiteZ = 865.64173334 * 0.943;

// One interval of the spline: p(x) = a x^3 + b x^2 + c x + d in absolute x.
struct AkimaCubic {
    double a = 0, b = 0, c = 0, d = 0;
    double operator()(double x) const { return ((a * x + b) * x + c) * x + d; }
};

inline constexpr int MaxSplinePoints = 15;

// Akima-type spline through (x[k], y[k]) with this system's slope rule; writes n - 1 cubics to out.
// n = the shorter of x and y, at most 15; returns the number of cubics written (0 when n < 2 or out
// is too short).
int AkimaCoefficients(std::span<const int> x, std::span<const int> y, std::span<AkimaCubic> out);

// Spectral density curve from the channels (at most 15). Writes at most 31 points and returns how
// many; with the standard channels and 400, 700, 10 that is all 31.
int BuildSpectralCurve(std::span<const int> channelWavelengths, std::span<const int> channels, int start,
    int end, int step, SpectralCurve &values, SpectralAxis &wavelengths);

// Visual density x 1000, accumulated in single precision.
float VisualDensity(const SpectralCurve &curve);

// Nearest integer, halves to the even neighbour; saturates outside the integer range, NaN gives 0.
int RoundHalfEven(double value);

// Swatch colour from the densities at 620, 550 and 440 nm: red + 256 green + 65536 blue.
std::uint32_t DisplayColour(int red, int green, int blue);
// The same from a curve (indices 22, 15 and 4, rounded).
std::uint32_t DisplayColour(const SpectralCurve &curve);

struct Lab {
    double L = 0, a = 0, b = 0;
};
Lab CurveToLab(const SpectralCurve &curve);

double DeltaE(double L1, double a1, double b1, double L2, double a2, double b2);
// CIEDE2000 colour difference with the parametric factors kL = kC = kH = 1.
double DeltaE2000(const Lab &first, const Lab &second);

// Murray-Davies dot area in per cent.
double DotArea(double tint, double solid, double paper);

// Tint density relative to paper for a dot fraction (0 to 1) and a solid density.
double TintDensity(double fraction, double solid);

} // namespace tintor
