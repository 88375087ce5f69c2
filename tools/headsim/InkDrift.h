#pragma once

#include "InkModel.h"

#include <QString>
#include <vector>

namespace tintor::headsim
{

// A patch whose ink film keeps growing (or thinning) while the heads measure: its density walks
// away from the reference at a steady rate, through the pre-alarm into the alarm band.
struct InkDrift {
    int position = 0; // head position 0 to 3
    int patch = 1; // 1 to 64: bit patch - 1 of the head's arm mask, the console's patch number
    double densityPerMinute = 0; // density units per minute, + or -
};

// Parses "H:P:R" (position 0-3, patch 1-64, rate in density units per minute).
bool ParseInkDrift(const QString &text, InkDrift &drift, QString &error);

// Adds every drift of this head position and patch to the channels (density x 1000 each), for the
// minutes since the drifts started; the channels stay within 0 to 9999.
void ApplyInkDrifts(
    const std::vector<InkDrift> &drifts, int position, int patch, double minutes, InkModel::Values &values);

} // namespace tintor::headsim
