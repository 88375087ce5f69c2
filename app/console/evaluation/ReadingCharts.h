#pragma once

#include "Colorimetry.h"

#include <cstdint>

namespace tintor
{

// The trend and spectrum windows as the evaluation feeds them. Implemented by the charts; every
// call comes for every evaluated reading, and the charts act only for the field they show.
// The density histories themselves live in EvaluationModel::history(), from which the charts draw.
class ReadingCharts
{
public:
    virtual ~ReadingCharts() = default;
    // A reading's display colour: the background of both charts when the trend chart is open on
    // field f of head h.
    virtual void readingColour(int field, int head, uint32_t colour) = 0;
    // A new trend point (density d x 100) was appended to the field's history: adapt the range and
    // follow it while online.
    virtual void AddTrendPoint(int field, int head, int repeatCount, int density) = 0;
    // The smoothed spectral colour difference of a field: the spectrum window's label `lDe` shows
    // " dE=" and the value formatted "0.0" when the field is the selected panel's.
    virtual void showDeltaE(int field, int head, double deltaE) = 0;
    // The reading's curve (densities x 1000 on its wavelengths), drawn when the field carries the
    // spectrum window's shown mark.
    virtual void ShowFieldSpectrum(int field, int head, const SpectralCurve &curve, const SpectralAxis &axis)
        = 0;
};

} // namespace tintor
