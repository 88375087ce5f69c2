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

} // namespace tintor
