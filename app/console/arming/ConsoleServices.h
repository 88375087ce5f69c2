#pragma once

#include "ColourPanels.h"
#include "ConsoleModeSwitch.h"
#include "ConsoleOutputs.h"
#include "ConsoleRunState.h"
#include "ConsoleSettings.h"
#include "JobRecipe.h"

namespace tintor
{

class HeadClock;
class HeadIdentification;
class HeadLink;
class HeadProtocol;
class MeasurementModel;

// What the console's run logic works on: its own state and picture, the job, the engine, and the
// optional outputs (null = that subsystem is not present).
struct ConsoleServices {
    ConsoleRunState &state;
    ConsoleDisplay &display;
    JobRecipe &job;
    MeasurementModel &model;
    HeadLink &link;
    HeadProtocol &protocol;
    HeadClock &clock;
    const ConsoleSettings &settings;
    ColourPanels &panels;
    ConsoleModeSwitch &modes;
    const LanguageTexts &texts;

    ConsoleLamp *lamp = nullptr;
    PressKeepAlive *press = nullptr;
    ConsoleAlarms *alarms = nullptr;
    ConsoleEventLog *log = nullptr;
    ConsoleDialogs *dialogs = nullptr;
    ConfigurationOpener *configuration = nullptr;
    const HeadIdentification *identification = nullptr;

    bool lampPresent() const { return lamp && lamp->present(); }
    void setLamp(int state) const
    {
        if (lampPresent())
            lamp->SetIOStatus(1, state);
    }
    void event(int message) const;
};

} // namespace tintor
