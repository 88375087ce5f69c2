/*
 * Turns a console mode number into visibility, colour and text changes on a ConsoleDisplay. Mode 1
 * is reference set-up, 2 is normal and 3 is ready. The run facts come in through a
 * ShowModeContext, so the rules never read the run state themselves. Modes 2 and 3 end with the
 * same panel-colour rule. Mode 1 applies its own variant of that rule.
 */
#include "ShowModeRules.h"

#include "LanguageTexts.h"

namespace tintor
{

namespace
{

using C = ConsoleControl;

// A stopped job resets the main panel to silver. A running job with a pause request turns the
// status line orange. A running job without a pause request leaves both colours unchanged.
void panelColours(const ShowModeContext &context, ConsoleDisplay &display)
{
    if (!context.jobRunning)
        display.panelMainColour = ConsoleColours::Silver;
    else if (context.pauseRequested)
        display.statusColour = ConsoleColours::Orange;
}

} // namespace

bool ApplyShowMode(
    int mode, const ShowModeContext &context, ConsoleDisplay &display, const LanguageTexts &texts)
{
    switch (mode) {
    // Reference set-up hides every run and job button. Unlike the shared rule, it paints the main
    // panel gray rather than silver when no job runs.
    case 1:
        for (C c : { C::btnCont, C::lCont, C::btnColorSetup, C::btnStripe, C::btnReset, C::btnPos, C::btnOK,
                 C::btnStart, C::btnStop, C::btnClose })
            display.hide(c);
        if (!context.jobRunning)
            display.panelMainColour = ConsoleColours::Gray;
        else if (context.pauseRequested)
            display.statusColour = ConsoleColours::Orange;
        for (C c : { C::btnSetupColor, C::btnSetupColorExit, C::btnAuto, C::lSetupColor })
            display.show(c);
        display.columnNumberColour = ConsoleColours::White;
        // The colour panels show their reference edits instead of deviation boxes while this mode
        // is active.
        display.referenceEdits = true;
        return true;
    case 2:
        display.columnNumberColour = ConsoleColours::Gray;
        // With a job loaded, the logo moves left to 280. Continue shows only while recording, and
        // Stripe only when "Show Strips" is on.
        if (context.jobLoaded) {
            display.imgNexoLeft = 280;
            display.show(C::btnColorSetup);
            display.show(C::btnCont, context.recording);
            display.show(C::btnStripe, context.showStrips);
            display.show(C::btnStop);
            for (C c : { C::btnStart, C::btnOK, C::btnClose, C::btnReset, C::btnPos })
                display.hide(c);
        } else {
            // Without a job, the logo returns to 429, and only the buttons that start or leave a
            // job stay visible.
            display.imgNexoLeft = 429;
            for (C c : { C::lCont, C::btnColorSetup, C::btnStripe, C::lDist, C::btnStop })
                display.hide(c);
            for (C c : { C::btnStart, C::btnClose, C::btnReset, C::btnPos })
                display.show(c);
        }
        for (C c : { C::btnColorUp, C::btnColorDown, C::btnSetupColor, C::btnSetupColorExit, C::btnAuto,
                 C::btnOK, C::btnBack })
            display.hide(c);
        display.referenceEdits = false;
        display.setupColorColour = ConsoleColours::White;
        display.setupColorText = texts.message(18);
        display.hide(C::lSetupColor);
        panelColours(context, display);
        return true;
    // The ready mode waits for OK or Back. Every other job, set-up and colour button is hidden,
    // and the set-up label shows message 16.
    case 3:
        display.columnNumberColour = ConsoleColours::Gray;
        display.imgNexoLeft = 429;
        for (C c : { C::btnCont, C::lCont, C::btnPos, C::btnColorSetup, C::btnStripe, C::btnStart,
                 C::btnClose, C::btnReset, C::btnColorUp, C::btnColorDown, C::btnSetupColor,
                 C::btnSetupColorExit, C::btnAuto })
            display.hide(c);
        display.referenceEdits = false;
        display.setupColorColour = ConsoleColours::White;
        display.setupColorText = texts.message(16);
        display.show(C::lSetupColor);
        display.show(C::btnOK);
        display.show(C::btnBack);
        panelColours(context, display);
        return true;
    // An unknown mode leaves the display exactly as it was, and the caller learns of it only
    // through the false result.
    default:
        return false;
    }
}

} // namespace tintor
