#pragma once

#include "ConsoleRunState.h"
#include "LanguageTexts.h"

namespace tintor
{

// What the three console modes decide besides the run state.
struct ShowModeContext {
    bool jobLoaded = false; // lRecipe not empty
    bool jobRunning = false;
    bool recording = false;
    bool pauseRequested = false;
    bool showStrips = false; // "Show Strips"
};

enum class ConsoleMode { ReferenceSetup = 1, Normal = 2, Ready = 3 };

// ShowMode as rules on the console picture: visibilities, colours, texts and the logo's place.
// Returns false for a mode outside 1 to 3 (nothing changes).
bool ApplyShowMode(
    int mode, const ShowModeContext &context, ConsoleDisplay &display, const LanguageTexts &texts);

} // namespace tintor
