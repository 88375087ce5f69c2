/*
 * Reads both lamp switches from the settings at every call, keeping no copy.
 */
#include "LampOptions.h"

#include "Settings.h"

namespace tintor
{

bool SettingsLampOptions::lampOn() const
{
    return settings_.lampOn();
}

bool SettingsLampOptions::lampSoundOn() const
{
    return settings_.lampSoundOn();
}

} // namespace tintor
