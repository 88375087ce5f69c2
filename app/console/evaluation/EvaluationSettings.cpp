/*
 * Reads the evaluation configuration from Settings. Unparseable numbers fall back to the struct's
 * defaults.
 */
#include "EvaluationSettings.h"

#include "Settings.h"

#include <algorithm>

namespace tintor
{

EvaluationSettings EvaluationSettings::fromSettings(const Settings &settings)
{
    EvaluationSettings s;
    bool ok = false;
    const int black = settings.editFieldOrDefault(QStringLiteral("eCheckBlack")).trimmed().toInt(&ok);
    s.checkBlack = ok ? black : 15;
    const int window = settings.editFieldOrDefault(QStringLiteral("eMaxDevCount")).trimmed().toInt(&ok);
    s.maxDevCount = ok ? window : 20;
    s.deviationInDensity = settings.diffUnit() == 1;
    // Head counts outside 1 to 4 are pulled in: 0 becomes 1 and 6 becomes 4.
    s.headCount = std::clamp(settings.mkcount(), 1, 4);
    return s;
}

} // namespace tintor
