/*
 * Builds the alarms' configuration from the stored settings and forces each number into its range.
 */
#include "AlarmSettings.h"

#include "ConsoleRunState.h"
#include "Settings.h"

#include <algorithm>

namespace tintor
{

AlarmSettings AlarmSettings::fromSettings(const Settings &settings)
{
    AlarmSettings s;
    s.showPrealarm = settings.warning();
    s.lampOn = settings.lampOn();
    s.lampSound = settings.lampSoundOn();
    bool ok = false;
    const int rep = settings.editFieldOrDefault(QStringLiteral("eErrRep")).trimmed().toInt(&ok);
    // A non-numeric eErrRep gives 0, and a negative one becomes 0, so " -12" reads as 0 seconds.
    s.errRepSeconds = ok ? std::max(rep, 0) : 0;
    s.colourUnits = std::min(ColourUnitsFromSetting(settings.storedVcount()), ColourUnits);
    s.headCount = std::clamp(settings.mkcount(), 1, 4);
    return s;
}

} // namespace tintor
