/*
 * Produces repeatable channel readings for printed patches. A patch number picks one of four ink
 * spectra and one of four tints. measure scales the spectrum by the tint and a slow sinusoidal
 * drift, while measureSolid scales it to a requested density; both add Gaussian noise and, unless
 * the reading is relative to paper, the paper white. One seeded generator supplies the drift
 * phases and all the noise, so the readings depend on the seed and on the order of calls.
 */
#include "InkModel.h"

#include <algorithm>
#include <cmath>

namespace tintor::headsim
{

namespace
{

// Channels at 430, 470, 490, 510, 535, 570, 590, 625 and 670 nm.
constexpr std::array<double, InkModel::Channels> Paper { 70, 60, 55, 50, 48, 45, 45, 44, 43 };
constexpr std::array<std::array<double, InkModel::Channels>, 4> Solids { {
    { 150, 120, 150, 250, 420, 700, 1000, 1350, 1450 }, // cyan
    { 300, 450, 800, 1200, 1400, 1300, 900, 250, 100 }, // magenta
    { 1050, 1000, 800, 300, 120, 60, 50, 40, 40 }, // yellow
    { 1600, 1620, 1630, 1640, 1650, 1650, 1650, 1640, 1620 }, // black
} };
constexpr std::array<double, 4> Tints { 1.0, 0.75, 0.5, 0.25 };
constexpr double Pi = 3.14159265358979323846;

} // namespace

InkModel::InkModel(uint32_t seed)
    : random_(seed)
{
    std::uniform_real_distribution<double> phase(0.0, 2 * Pi);
    for (double &value : driftPhase_)
        value = phase(random_);
}

InkModel::Values InkModel::measure(int patch, int repeat, bool relativeToPaper)
{
    patch = std::clamp(patch, 0, 63);
    // patch % 4 picks the ink and (patch / 4) % 4 picks the tint: patch 6 is yellow at 0.75, and
    // patch 16 is cyan at full strength again.
    const auto &solid = Solids[static_cast<size_t>(patch % 4)];
    const double tint = Tints[static_cast<size_t>((patch / 4) % 4)];
    // A few percent of ink film drifting over some hundred repeats.
    const double drift
        = 1.0 + 0.03 * std::sin(2 * Pi * repeat / 900.0 + driftPhase_[static_cast<size_t>(patch)]);
    Values values {};
    for (int k = 0; k < Channels; ++k) {
        double value = solid[static_cast<size_t>(k)] * tint * drift + noise_(random_);
        if (!relativeToPaper)
            value += Paper[static_cast<size_t>(k)];
        values[static_cast<size_t>(k)] = std::clamp(static_cast<int>(std::lround(value)), 0, 9999);
    }
    return values;
}

InkModel::Values InkModel::measureSolid(int patch, double density, bool relativeToPaper)
{
    patch = std::clamp(patch, 0, 63);
    const auto &solid = Solids[static_cast<size_t>(patch % 4)];
    // Scaling by density x 1000 / peak makes the strongest channel read the requested density.
    // Magenta at 1.2 gives its 535 nm channel 1200 and its 430 nm channel 300 x 1200 / 1400, about
    // 257, before noise.
    const double peak = *std::max_element(solid.begin(), solid.end());
    Values values {};
    for (int k = 0; k < Channels; ++k) {
        double value = solid[static_cast<size_t>(k)] * density * 1000.0 / peak + noise_(random_);
        if (!relativeToPaper)
            value += Paper[static_cast<size_t>(k)];
        values[static_cast<size_t>(k)] = std::clamp(static_cast<int>(std::lround(value)), 0, 9999);
    }
    return values;
}

int InkModel::reference()
{
    // A fixed 4000 plus the same noise the channels get.
    return 4000 + static_cast<int>(std::lround(noise_(random_)));
}

} // namespace tintor::headsim
