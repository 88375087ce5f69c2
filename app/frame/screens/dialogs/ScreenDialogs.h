#pragma once

#include "MessageDisplay.h"
#include "OperatorDialogs.h"

namespace tintor
{

// The operator dialogs and the frame's plain messages through the program's own windows: the
// information box (FrmInfo) and the confirmation box (FrmConfirm). Before those exist, texts go
// to the warning output.
class ScreenDialogs final : public OperatorDialogs, public MessageDisplay
{
public:
    void information(const QString &text) override;
    void error(const QString &text) override;
    bool confirm(const QString &text) override;
    void showMessage(const QString &text) override;

    // Installs one instance for OperatorDialogs, MessageDisplay and the language messages.
    static void installProgramWide();
};

} // namespace tintor
