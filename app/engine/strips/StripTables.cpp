/*
 * Fixed-capacity arrays of strip and trigger rows, filled in order by addStrip and addTrigger
 * after clear and read by 1-based numbers. stripTrigger resolves a strip's listed trigger numbers
 * to definitions, and PatchOffset sums patch counts over a strip's leading triggers.
 */
#include "StripTables.h"

namespace tintor
{

void StripTables::clear()
{
    // Resets every slot, not just the used ones, so no old row stays behind the counts.
    strips_.fill(TStrip {});
    triggers_.fill(TriggerDef {});
    stripCount_ = 0;
    triggerCount_ = 0;
}

bool StripTables::addStrip(const TStrip &strip)
{
    if (stripCount_ >= StripCapacity)
        return false;
    strips_[stripCount_++] = strip;
    return true;
}

bool StripTables::addTrigger(const TriggerDef &trigger)
{
    if (triggerCount_ >= TriggerCapacity)
        return false;
    triggers_[triggerCount_++] = trigger;
    return true;
}

const TStrip *StripTables::strip(int stripNumber) const
{
    if (stripNumber < 1 || stripNumber > stripCount_)
        return nullptr;
    return &strips_[stripNumber - 1];
}

const TriggerDef *StripTables::trigger(int triggerNumber) const
{
    if (triggerNumber < 1 || triggerNumber > triggerCount_)
        return nullptr;
    return &triggers_[triggerNumber - 1];
}

const TriggerDef *StripTables::stripTrigger(int stripNumber, int triggerIndex) const
{
    const TStrip *s = strip(stripNumber);
    if (!s || triggerIndex < 0 || triggerIndex >= TriggersPerStrip)
        return nullptr;
    // A trigger field of 0 resolves to nullptr, because trigger numbers start at 1.
    return trigger(s->triggerNo[triggerIndex]);
}

std::optional<int> StripTables::PatchOffset(int stripNumber, int triggerIndex) const
{
    const TStrip *s = strip(stripNumber);
    // triggerIndex may equal TriggersPerStrip, which gives the patches of every field of the
    // strip.
    if (!s || triggerIndex < 0 || triggerIndex > TriggersPerStrip)
        return std::nullopt;
    int lastListed = -1;
    for (int j = 0; j < TriggersPerStrip; ++j)
        if (s->triggerNo[static_cast<size_t>(j)] != 0)
            lastListed = j;
    int offset = 0;
    // Example: with triggerNo {3, 0, 7, 0, 0}, 10 patches in trigger 3 and 12 in trigger 7, index
    // 3 skips field 1 and gives 10 + 12 = 22. Index 4 reaches empty field 3 after the last listed
    // one, and that gives nothing.
    for (int j = 0; j < triggerIndex; ++j) {
        // an empty trigger field between listed ones measures nothing
        if (s->triggerNo[static_cast<size_t>(j)] == 0 && j < lastListed)
            continue;
        const TriggerDef *t = stripTrigger(stripNumber, j);
        // A strip has at most 64 patches: a count beyond that is no trigger definition at all.
        if (!t || t->patchCount < 0 || t->patchCount > PatchSlots)
            return std::nullopt;
        offset += t->patchCount;
    }
    return offset;
}

} // namespace tintor
