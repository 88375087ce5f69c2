#pragma once

namespace tintor
{

class Settings;

// The configuration screen's two lamp switches, read at each use.
class LampOptions
{
public:
    virtual ~LampOptions() = default;
    virtual bool lampOn() const = 0; // "Lamp ON": the state lights
    virtual bool lampSoundOn() const = 0; // "Lamp Sound": the acoustic signal
};

// The switches as stored in the settings (`LampON`, `LampSoundON`).
class SettingsLampOptions final : public LampOptions
{
public:
    explicit SettingsLampOptions(const Settings &settings)
        : settings_(settings)
    {
    }
    bool lampOn() const override;
    bool lampSoundOn() const override;

private:
    const Settings &settings_;
};

} // namespace tintor
