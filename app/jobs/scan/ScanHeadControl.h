#pragma once

#include "HeadCommands.h"

namespace tintor
{

// What the reference scan and the strip test need from the heads: presence, stopping and arming.
// The running program uses HeadLinkScanControl; a test may watch the same calls on the emulator.
class ScanHeadControl
{
public:
    virtual ~ScanHeadControl() = default;
    virtual bool present(int head) const = 0; // head 1..4 answers on the link
    virtual bool disabledOnConsole(int head) const = 0; // the operator switched the head off
    virtual void openLink() = 0;
    virtual void stop(int head) = 0;
    // strip: table position, or 101 for the custom strip.
    virtual void arm(int head, int strip, bool suppressStop, const ArmFields &fields) = 0;
};

} // namespace tintor
