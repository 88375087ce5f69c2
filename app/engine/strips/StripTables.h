#pragma once

#include "EngineLimits.h"
#include "TStrip.h"
#include "TriggerDef.h"

#include <array>
#include <optional>

namespace tintor
{

// The strip and trigger tables as the engine reads them: entries in table order.
// Strip number s is entry s - 1; trigger number n is the n-th entry.
class StripTables
{
public:
    void clear();
    bool addStrip(const TStrip &strip); // false when the table is full
    bool addTrigger(const TriggerDef &trigger); // false when the table is full

    int stripCount() const { return stripCount_; }
    int triggerCount() const { return triggerCount_; }
    const TStrip *strip(int stripNumber) const; // nullptr when out of range
    const TriggerDef *trigger(int triggerNumber) const; // nullptr when out of range
    const TriggerDef *stripTrigger(int stripNumber, int triggerIndex) const;

    // Patches of the first triggerIndex triggers of the strip: what a frame's patch number is shifted by
    // to count across the whole strip. Nothing when the strip or one of those triggers is not defined,
    // or when such a trigger's patch count is outside 0 to 64.
    std::optional<int> PatchOffset(int stripNumber, int triggerIndex) const;

private:
    std::array<TStrip, StripCapacity> strips_ {};
    std::array<TriggerDef, TriggerCapacity> triggers_ {};
    int stripCount_ = 0;
    int triggerCount_ = 0;
};

} // namespace tintor
