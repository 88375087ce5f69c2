#pragma once

namespace tintor
{

// Which part of the program takes the readings. The first set flag, in this order, wins.
struct ConsumerModes {
    bool StripScanActive = false; // strip test of the recipe editor
    bool RecipeMeasuring = false; // reference scan of the recipe editor
    bool Measuring = false; // production
    bool FullScanActive = false; // full scan across the web
    bool SimulationFill = false; // filling from a recorded table
};

// The consumer modes as names, in the order the model checks them.
enum class ConsumerMode { StripScanActive, RecipeMeasuring, Measuring, FullScanActive, SimulationFill };
inline constexpr int ConsumerModeCount = 5;

} // namespace tintor
