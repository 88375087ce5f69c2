#pragma once

#include "FrameDialogs.h"
#include "ProgramContext.h"

#include <memory>

namespace tintor
{

// The common dialogs as the program creates them: each at its place in the start, owned here and
// entered into the set of common dialogs the screens use; on destruction the set is emptied first.
class CommonDialogScreens
{
public:
    CommonDialogScreens(const ProgramContext &context, FrameDialogs &dialogs);
    ~CommonDialogScreens();
    CommonDialogScreens(const CommonDialogScreens &) = delete;
    CommonDialogScreens &operator=(const CommonDialogScreens &) = delete;

    // Each makes its dialog at its place in the start.
    void createLogin();
    void createInformationBox();
    void createKeyboard();
    void createConfirmationBox();
    void createProgressWindow();

private:
    ProgramContext context_;
    FrameDialogs &dialogs_;
    std::unique_ptr<TFrmPass> pass_;
    std::unique_ptr<TFrmInfo> info_;
    std::unique_ptr<TfrmKeyboard> keyboard_;
    std::unique_ptr<TFrmConfirm> confirm_;
    std::unique_ptr<TFrmProgress> progress_;
};

} // namespace tintor
