#pragma once

#include "EngineLimits.h"

#include <array>
#include <cstdint>

namespace tintor
{

struct MeasurementFrame;

// The result of one processed measurement frame, handed to exactly one consumer.
struct PatchReading {
    int head = 0; // 1 to 4
    int patch = 0; // 1 to 64, across the whole strip (trigger offset applied)
    int visualDensity = 0; // visual density x 1000, rounded
    std::uint32_t displayColour = 0; // red in the low byte, green in the middle byte, blue in the high byte
    std::array<double, SpectralPoints> curve {}; // spectral density x 1000, never negative
    std::array<int, SpectralPoints> axis {}; // wavelength of each curve point, nm
    int repeatCounter = 0; // the head's own repeat counter from the frame
};

// Fills a reading from a decoded frame: head, patch, repeat counter, curve, axis and visual density.
// stripPatch is the 0-based patch number across the strip. Returns false when the patch does not
// fit the 64 slots. Allocates nothing.
bool BuildReadingCurve(const MeasurementFrame &frame, int stripPatch, PatchReading &reading);

// The same and the display colour: the whole reading of a frame.
bool BuildPatchReading(const MeasurementFrame &frame, int stripPatch, PatchReading &reading);

} // namespace tintor
