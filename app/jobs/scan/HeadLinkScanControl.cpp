/*
 * Implements ScanHeadControl on the head protocol and the measurement model. Heads are numbered
 * from 1 to HeadPositions; a head outside that range reads as absent and not disabled, and stop
 * and arm ignore it.
 */
#include "HeadLinkScanControl.h"

#include "HeadLink.h"
#include "HeadProtocol.h"
#include "MeasurementModel.h"

namespace tintor
{

bool HeadLinkScanControl::present(int head) const
{
    return head >= 1 && head <= HeadPositions && model_.heads[head - 1].present;
}

bool HeadLinkScanControl::disabledOnConsole(int head) const
{
    return head >= 1 && head <= HeadPositions && consoleDisabled[head - 1];
}

void HeadLinkScanControl::openLink()
{
    protocol_.link().OpenLink();
}

void HeadLinkScanControl::stop(int head)
{
    if (head >= 1 && head <= HeadPositions)
        protocol_.SendStop(head);
}

void HeadLinkScanControl::arm(int head, int strip, bool suppressStop, const ArmFields &fields)
{
    if (head < 1 || head > HeadPositions)
        return;
    // The strip is recorded in the model before the arm command is sent.
    model_.heads[head - 1].armedStrip = strip;
    protocol_.SendArm(head, suppressStop, fields);
}

} // namespace tintor
