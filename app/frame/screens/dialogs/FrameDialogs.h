#pragma once

#include "ConfigurationAccess.h"

namespace tintor
{

class ConfigurationVisit;
class TFrmConfirm;
class TFrmInfo;
class TFrmPass;
class TFrmProgress;
class TfrmKeyboard;

// The common dialogs of the program, each created once at its place in the start and owned by
// the program; a dialog not created (yet) is null. Screens that open one hold this set.
struct FrameDialogs final : ConfigurationAccess {
    TFrmPass *pass = nullptr;
    TFrmInfo *info = nullptr;
    TfrmKeyboard *keyboard = nullptr;
    TFrmConfirm *confirm = nullptr;
    TFrmProgress *progress = nullptr;
    // The configuration screen, shown after a login on the start-up paths.
    ConfigurationVisit *configuration = nullptr;

    // False while there is no login window.
    bool showLogin() const override;
    bool showConfiguration() const override;
};

} // namespace tintor
