#pragma once

#include "EngineLimits.h"
#include "ScanHeadControl.h"

#include <array>

namespace tintor
{

class HeadProtocol;
class MeasurementModel;

// The heads of the running program: the link opened, arming and stopping through the head protocol,
// presence from the engine's head states.
class HeadLinkScanControl final : public ScanHeadControl
{
public:
    HeadLinkScanControl(HeadProtocol &protocol, MeasurementModel &model)
        : protocol_(protocol)
        , model_(model)
    {
    }

    // Heads the console has switched off (index head - 1).
    std::array<bool, HeadPositions> consoleDisabled {};

    bool present(int head) const override;
    bool disabledOnConsole(int head) const override;
    void openLink() override;
    void stop(int head) override;
    void arm(int head, int strip, bool suppressStop, const ArmFields &fields) override;

private:
    HeadProtocol &protocol_;
    MeasurementModel &model_;
};

} // namespace tintor
