#pragma once

#include "FrameDialogs.h"
#include "OperatorDialogs.h"

namespace tintor
{

// The operator dialogs through the program's own windows: the information box and the
// confirmation box. Before those exist, texts go to the warning output.
class ScreenDialogs final : public OperatorDialogs
{
public:
    explicit ScreenDialogs(const FrameDialogs &dialogs)
        : dialogs_(dialogs)
    {
    }
    void information(const QString &text) override;
    void error(const QString &text) override;
    bool confirm(const QString &text) override;

private:
    const FrameDialogs &dialogs_;
};

} // namespace tintor
