#pragma once

#include <array>
#include <cstdint>
#include <random>

namespace tintor::headsim
{

// Printed inks on paper as the heads see them: for each of the nine channels a spectral
// density x 1000. Paper white plus a per-patch ink (cyan, magenta, yellow or black at a
// tint), a slow drift of the ink film and measurement noise; reproducible from the seed.
class InkModel
{
public:
    static constexpr int Channels = 9;
    using Values = std::array<int, Channels>;

    explicit InkModel(uint32_t seed);

    // Channel values of one patch (0 to 63 across the strip) at a repeat of the web.
    // relativeToPaper: the head subtracts the paper white (density reference 1).
    Values measure(int patch, int repeat, bool relativeToPaper);
    // The same patch with its solid printed at an optical density (e.g. 1.45): the ink's channels
    // scaled so that its strongest channel reads that density.
    Values measureSolid(int patch, double density, bool relativeToPaper);
    // The reference value the head reports beside the channels.
    int reference();

private:
    std::mt19937 random_;
    std::normal_distribution<double> noise_ { 0.0, 4.0 };
    std::array<double, 64> driftPhase_ {};
};

} // namespace tintor::headsim
