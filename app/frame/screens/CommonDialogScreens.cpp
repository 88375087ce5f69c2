/*
 * Creates the shared dialogs one at a time, keeps each alive in its own owning pointer, and
 * publishes a raw pointer to it in the shared dialog set that other screens read. Calling a create
 * method again replaces and frees the earlier dialog, then points the set at the new one.
 */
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
    // This body runs before the owning members destroy the dialogs, so the shared set never points
    // at a freed dialog.
    dialogs_ = {};
}

void CommonDialogScreens::createLogin()
{
    pass_ = std::make_unique<TFrmPass>(context_, dialogs_);
    dialogs_.pass = pass_.get();
}

void CommonDialogScreens::createInformationBox()
{
    info_ = std::make_unique<TFrmInfo>();
    dialogs_.info = info_.get();
}

void CommonDialogScreens::createKeyboard()
{
    keyboard_ = std::make_unique<TfrmKeyboard>();
    // Sized once from the keyboard-size setting, at creation.
    keyboard_->applySize(context_.settings().keybsize());
    dialogs_.keyboard = keyboard_.get();
}

void CommonDialogScreens::createConfirmationBox()
{
    confirm_ = std::make_unique<TFrmConfirm>();
    dialogs_.confirm = confirm_.get();
}

void CommonDialogScreens::createProgressWindow()
{
    progress_ = std::make_unique<TFrmProgress>();
    dialogs_.progress = progress_.get();
}

} // namespace tintor
