/*
 * Free functions that edit the heads and fields of a JobRecipe in place. ClearHead and ResetField
 * put fields back to empty or starting values, FieldCountFor derives a head's field count for a
 * strip from the trigger definitions, and PropagateEqualStrips follows the heads' equalStripe
 * links and calls CopyEqualHead for each linked pair, returning which heads received settings.
 */
#include "StripFields.h"

#include "EngineLimits.h"
#include "HeadArming.h"

namespace tintor
{

namespace StripFields
{

void ClearHead(JobRecipe &job, int h, bool force, int defaultPrealarm, int defaultAlarm)
{
    if (h < 1 || h > HeadPositions)
        return;
    JobRecipe::Head &head = job.head(h);
    // Every field slot is cleared, not only those up to the field count.
    for (JobRecipe::Field &f : head.fields) {
        f.colour = -1;
        f.filter = 0;
        f.solidField = 0;
        f.mode = 0;
        f.spectrum.clear();
        f.prealarm = static_cast<uint8_t>(defaultPrealarm);
        f.alarm = static_cast<uint8_t>(defaultAlarm);
        f.comment.clear();
        f.reference = 0;
    }
    // A custom strip keeps its strip and field count unless forced.
    if (force || head.strip != JobRecipe::CustomStrip) {
        head.strip = 0;
        head.fieldCount = 0;
    }
    if (h >= 2)
        head.equalStripe = 0;
}

void ResetField(JobRecipe &job, int h, int f, bool fromFieldOne)
{
    if (h < 1 || h > HeadPositions || f < 1 || f > PatchSlots)
        return;
    JobRecipe::Field &field = job.field(h, f);
    if (fromFieldOne) {
        // For f = 1 this copies field 1 onto itself.
        const JobRecipe::Field &first = job.field(h, 1);
        field.filter = first.filter;
        field.colour = first.colour;
        field.spectrum = first.spectrum;
    } else {
        field.filter = BlackFilter;
        field.colour = 16777215;
        field.spectrum.clear();
        for (int k = 0; k < SpectralPoints; ++k)
            field.spectrum.addPoint(400 + 10 * k, 0.0);
    }
    // Making the field its own solid field makes it a solid field.
    field.solidField = f;
}

int FieldCountFor(const JobRecipe &job, const StripTables &tables, int h, int strip, int simulationPatches)
{
    const int own = job.head(h).fieldCount;
    if (strip == JobRecipe::CustomStrip)
        return own == 0 ? 1 : own;
    if (simulationPatches > 0)
        return simulationPatches;
    int sum = 0;
    const int triggers = HeadArming::TriggerCount(tables, strip);
    for (int t = 0; t < triggers; ++t)
        if (const TriggerDef *d = tables.stripTrigger(strip, t))
            sum += d->patchCount;
    // Example: triggers of 24 and 24 patches give 48; an own count of 30 gives 30, 60 or 0 gives
    // 48.
    if (own != 0 && own <= sum)
        return own;
    return sum;
}

void CopyEqualHead(JobRecipe &job, int from, int to, bool recording)
{
    JobRecipe::Head &giver = job.head(from);
    JobRecipe::Head &receiver = job.head(to);
    for (int f = 0; f < PatchSlots; ++f) {
        const JobRecipe::Field &g = giver.fields[f];
        JobRecipe::Field &r = receiver.fields[f];
        // The head with the lower reference keeps its filter: receiver 120 against giver 150 keeps
        // the receiver's filter.
        const uint8_t filter = r.reference < g.reference ? r.filter : g.filter;
        r.filter = filter;
        r.solidField = g.solidField;
        r.mode = g.mode;
        r.prealarm = g.prealarm;
        r.alarm = g.alarm;
    }
    if (!recording)
        receiver.fieldCount = giver.fieldCount;
}

unsigned PropagateEqualStrips(JobRecipe &job, int headCount, int head, bool recording)
{
    unsigned received = 0;
    if (headCount < 2)
        return received;
    if (head > 0) {
        // Head 1 never receives in this branch, since the loop starts at 2; a link counts in
        // either direction.
        for (int i = 2; i <= headCount; ++i) {
            if (i == head)
                continue;
            if (job.head(i).equalStripe == head || job.head(head).equalStripe == i) {
                CopyEqualHead(job, head, i, recording);
                // Head i sets bit i-1, so head 3 sets 0x4.
                received |= 1u << (i - 1);
            }
        }
        return received;
    }
    for (int j = 2; j <= headCount; ++j) {
        const int i = job.head(j).equalStripe;
        // Only a link to an earlier head is followed, and the earlier head receives: head 3 naming
        // head 1 copies from 3 to 1 and sets 0x1.
        if (i >= 1 && i < j) {
            CopyEqualHead(job, j, i, recording);
            received |= 1u << (i - 1);
        }
    }
    return received;
}

} // namespace StripFields

} // namespace tintor
