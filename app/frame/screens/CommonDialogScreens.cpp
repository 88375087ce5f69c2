#include "CommonDialogScreens.h"

#include "TFrmConfirm.h"
#include "TFrmInfo.h"
#include "TFrmPass.h"
#include "TFrmProgress.h"
#include "TfrmKeyboard.h"

namespace tintor
{

CommonDialogScreens::CommonDialogScreens(const ProgramContext &context, FrameDialogs &dialogs)
    : context_(context)
    , dialogs_(dialogs)
{
}

CommonDialogScreens::~CommonDialogScreens()
{
    dialogs_ = {};
}

bool CommonDialogScreens::create(const QString &className)
{
    if (className == QLatin1String("TFrmPass")) {
        pass_ = std::make_unique<TFrmPass>(context_, dialogs_);
        dialogs_.pass = pass_.get();
    } else if (className == QLatin1String("TFrmInfo")) {
        info_ = std::make_unique<TFrmInfo>();
        dialogs_.info = info_.get();
    } else if (className == QLatin1String("TfrmKeyboard")) {
        keyboard_ = std::make_unique<TfrmKeyboard>();
        keyboard_->applySize(context_.settings().keybsize());
        dialogs_.keyboard = keyboard_.get();
    } else if (className == QLatin1String("TFrmConfirm")) {
        confirm_ = std::make_unique<TFrmConfirm>();
        dialogs_.confirm = confirm_.get();
    } else if (className == QLatin1String("TFrmProgress")) {
        progress_ = std::make_unique<TFrmProgress>();
        dialogs_.progress = progress_.get();
    } else {
        return false;
    }
    return true;
}

} // namespace tintor
