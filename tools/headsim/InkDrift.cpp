/*
 * Parses --drift values into InkDrift entries and applies them to measured channels. ParseInkDrift
 * checks the three colon-separated fields, and ApplyInkDrifts shifts the channels of each matching
 * head position and patch by an offset that grows linearly with time.
 */
#include "InkDrift.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace tintor::headsim
{

bool ParseInkDrift(const QString &text, InkDrift &drift, QString &error)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    bool okPosition = false, okPatch = false, okRate = false;
    if (parts.size() == 3) {
        drift.position = parts.at(0).trimmed().toInt(&okPosition);
        drift.patch = parts.at(1).trimmed().toInt(&okPatch);
        drift.densityPerMinute = parts.at(2).trimmed().toDouble(&okRate);
    }
    // The rate must be finite and within plus or minus 100, so "nan" and "inf" are refused.
    if (!okPosition || !okPatch || !okRate || drift.position < 0 || drift.position > 3 || drift.patch < 1
        || drift.patch > 64 || !std::isfinite(drift.densityPerMinute)
        || std::abs(drift.densityPerMinute) > 100) {
        error = QStringLiteral("--drift takes H:P:R: head position 0 to 3, patch 1 to 64 and the rate in "
                               "density units per minute, -100 to 100 (e.g. 0:5:0.05)");
        return false;
    }
    return true;
}

void ApplyInkDrifts(
    const std::vector<InkDrift> &drifts, int position, int patch, double minutes, InkModel::Values &values)
{
    for (const InkDrift &drift : drifts) {
        if (drift.position != position || drift.patch != patch)
            continue;
        // Channels hold density x 1000, so a rate of 0.05 per minute after 2 minutes adds 0.05 x 2
        // x 1000 = 100 to each channel, which is +0.10 density. Each matching drift adds its own
        // offset and is clamped in turn.
        const double offset = drift.densityPerMinute * minutes * 1000;
        for (int &value : values)
            value = std::clamp(static_cast<int>(std::lround(value + offset)), 0, 9999);
    }
}

} // namespace tintor::headsim
