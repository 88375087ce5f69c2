#pragma once

namespace tintor
{

class Settings;

// The configuration the alarms act on; the configuration screen's values, kept current by the
// console when they are loaded or saved.
struct AlarmSettings {
    bool showPrealarm = false; // "Show Prealarm" (settings value Warning)
    bool lampOn = false; // "Lamp ON"
    bool lampSound = false; // "Lamp Sound"
    int errRepSeconds = 0; // eErrRep, "Error Rep. Time Min. (s)"
    int colourUnits = 8; // used panel units 1 to 16
    int headCount = 2; // used heads 1 to 4

    static AlarmSettings fromSettings(const Settings &settings);
};

} // namespace tintor
