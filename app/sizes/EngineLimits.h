#pragma once

namespace tintor
{

// Dimensions of the measuring system. Heads are 0 to 3 in arrays and on the wire, 1 to 4 everywhere else.
inline constexpr int HeadPositions = 4;
inline constexpr int PatchSlots = 64; // patches 1 to 64 across a whole strip
// Filter code of the black (visual) density; codes 1 to 30 are points of the spectral curve.
inline constexpr int BlackFilter = 64;
inline constexpr int SpectralChannels = 9; // channels 0 to 8 of a measurement frame
inline constexpr int SpectralPoints = 31; // 400 to 700 nm
inline constexpr int ColourUnits = 16; // colour units (panels) per head on the console
inline constexpr int TriggersPerStrip = 5; // trigger index 0 to 4
inline constexpr int StripCapacity = 101; // up to 100 strips, with room for the full-width entry
inline constexpr int TriggerCapacity = 101; // the trigger grid holds at most 101 rows
inline constexpr int FullWidthStrip = 101; // special strip/trigger number of the full-width trigger

} // namespace tintor
