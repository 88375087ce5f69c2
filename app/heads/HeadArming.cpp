/*
 * Computes arm-command fields from the strip tables and sends them through the protocol, recording
 * on the model which strip each head is armed for. TriggerCount and LastTriggerIndex read a
 * strip's trigger numbers, where 0 marks an empty field. SuppressStopFor combines those two to
 * decide whether an arm skips the head's stop. ArmFieldsFor and FullWidthArmFields only compute,
 * so ArmHead and ArmFullWidth add just the model update and the send.
 */
#include "HeadArming.h"

#include "HeadProtocol.h"
#include "MeasurementModel.h"

namespace tintor
{

int HeadArming::TriggerCount(const StripTables &tables, int strip)
{
    const TStrip *s = tables.strip(strip);
    if (!s)
        return 0;
    int n = 0;
    for (int t : s->triggerNo)
        if (t != 0)
            ++n;
    return n;
}

int HeadArming::LastTriggerIndex(const StripTables &tables, int strip)
{
    const TStrip *s = tables.strip(strip);
    if (!s)
        return -1;
    for (int t = TriggersPerStrip - 1; t >= 0; --t)
        if (s->triggerNo[static_cast<size_t>(t)] != 0)
            return t;
    return -1;
}

// Example: triggers 1, -, 3 give a count of 2 and a last index of 2, so arming index 0 suppresses
// the stop and index 2 does not; a strip with one trigger never suppresses it.
bool HeadArming::SuppressStopFor(const StripTables &tables, int strip, int triggerIndex)
{
    // a strip may list its triggers with gaps (1, -, 3): the last listed one is the last
    return TriggerCount(tables, strip) > 1 && triggerIndex != LastTriggerIndex(tables, strip);
}

std::optional<ArmFields> HeadArming::ArmFieldsFor(const StripTables &tables, int head, int strip,
    int triggerIndex, bool rawDensity, int repeatLength, int patchCountOverride)
{
    if (head < 1 || head > HeadPositions)
        return std::nullopt;
    const TriggerDef *d = tables.stripTrigger(strip, triggerIndex);
    if (!d)
        return std::nullopt;
    int patches = d->patchCount;
    // The override applies only to strips with at most one trigger; an override of 12 on a
    // one-trigger strip defined with 8 patches gives mask 0xFFF.
    if (patchCountOverride > 0 && TriggerCount(tables, strip) < 2)
        patches = patchCountOverride;
    ArmFields f;
    f.position = static_cast<uint8_t>(head - 1);
    f.triggerIndex = static_cast<uint8_t>(triggerIndex);
    f.patchMask = HeadCommands::patchMask(patches);
    f.densityReference = rawDensity ? 0 : 1;
    f.patchLength = d->patchLength;
    f.repeatLength = repeatLength;
    f.distances = d->distance;
    f.delay = d->delay;
    return f;
}

ArmFields HeadArming::FullWidthArmFields(int head, int patchCount, int repeatLength, int delay)
{
    ArmFields f;
    f.position = static_cast<uint8_t>(head - 1);
    f.triggerIndex = 0;
    f.patchMask = HeadCommands::patchMask(patchCount);
    f.densityReference = 0;
    f.patchLength = 1;
    f.repeatLength = repeatLength;
    f.distances = {};
    f.delay = delay;
    return f;
}

bool HeadArming::ArmHead(int head, int strip, int triggerIndex, int patchCountOverride)
{
    // The suppress-stop flag is derived from the strip table, then the call is delegated.
    return ArmHead(
        head, strip, triggerIndex, SuppressStopFor(model_.tables, strip, triggerIndex), patchCountOverride);
}

bool HeadArming::ArmHead(int head, int strip, int triggerIndex, bool suppressStop, int patchCountOverride)
{
    const std::optional<ArmFields> fields = ArmFieldsFor(
        model_.tables, head, strip, triggerIndex, rawDensity, repeatLength, patchCountOverride);
    if (!fields)
        return false;
    // The armed strip is recorded only after the fields exist, so a failed lookup leaves the model
    // unchanged.
    model_.heads[head - 1].armedStrip = strip;
    protocol_.SendArm(head, suppressStop, *fields);
    return true;
}

void HeadArming::ArmFullWidth(int head, int patchCount, int delay)
{
    // An out-of-range head is ignored without any report, whereas ArmHead returns false.
    if (head < 1 || head > HeadPositions)
        return;
    model_.heads[head - 1].armedStrip = FullWidthStrip;
    protocol_.SendArm(head, false, FullWidthArmFields(head, patchCount, repeatLength, delay));
}

} // namespace tintor
