/*
 * Runs ShowMode for the console. The run state, the loaded job and the strip setting are gathered
 * into a ShowModeContext, and ApplyShowMode applies the mode's rules to the display. Only when
 * ApplyShowMode accepts the mode is it stored in the run state.
 */
#pragma once

#include "ColourPanels.h"
#include "ConsoleRunState.h"
#include "ConsoleSettings.h"
#include "ShowModeRules.h"

namespace tintor
{

// ShowMode on the console: the mode rules on the picture, and the panels' edits for the set-up.
class ConsoleModeSwitch
{
public:
    ConsoleModeSwitch(ConsoleRunState &state, ConsoleDisplay &display, ColourPanels &panels,
        const ConsoleSettings &settings)
        : state_(state)
        , display_(display)
        , panels_(panels)
        , settings_(settings)
    {
    }

    void ShowMode(int mode)
    {
        ShowModeContext context;
        context.jobLoaded = !display_.recipe.isEmpty();
        context.jobRunning = state_.jobRunning;
        context.recording = state_.recording;
        context.pauseRequested = state_.pauseRequested != 0;
        context.showStrips = settings_.showStrips();
        // A refused mode returns here, so state_.mode and the reference edits stay as they were.
        if (!ApplyShowMode(mode, context, display_, panels_.texts()))
            return;
        state_.mode = mode;
        // Entering mode 1, the set-up, also prepares the panels' reference edits.
        if (mode == 1)
            panels_.prepareReferenceEdits();
    }

private:
    ConsoleRunState &state_;
    ConsoleDisplay &display_;
    ColourPanels &panels_;
    const ConsoleSettings &settings_;
};

} // namespace tintor
