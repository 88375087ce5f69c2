/*
 * Turns a decoded frame into a reading: the patch number and head are checked, the spectral curve
 * is built from the first SpectralChannels wavelengths, and a wrong point count rejects the frame.
 * Head and patch become 1-based: head 0 with stripPatch 5 gives head 1, patch 6.
 */
#include "PatchReading.h"

#include "Colorimetry.h"
#include "MeasurementFrame.h"

#include <span>

namespace tintor
{

bool BuildReadingCurve(const MeasurementFrame &frame, int stripPatch, PatchReading &reading)
{
    if (stripPatch < 0 || stripPatch >= PatchSlots || frame.head < 0 || frame.head >= HeadPositions)
        return false;
    // The point count is checked below; anything other than SpectralPoints ends the frame with
    // false.
    const int points = BuildSpectralCurve(std::span<const int>(ChannelWavelengths).first(SpectralChannels),
        frame.channels, 400, 700, 10, reading.curve, reading.axis);
    if (points != SpectralPoints)
        return false;
    reading.head = frame.head + 1;
    reading.patch = stripPatch + 1;
    reading.repeatCounter = frame.repeatCounter;
    reading.visualDensity = RoundHalfEven(VisualDensity(reading.curve));
    return true;
}

bool BuildPatchReading(const MeasurementFrame &frame, int stripPatch, PatchReading &reading)
{
    if (!BuildReadingCurve(frame, stripPatch, reading))
        return false;
    // The display colour is worked out from the finished curve only.
    reading.displayColour = DisplayColour(reading.curve);
    return true;
}

} // namespace tintor
