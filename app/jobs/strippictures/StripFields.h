#pragma once

#include "JobRecipe.h"
#include "StripTables.h"

namespace tintor
{

// Field bookkeeping of the heads' strips in the current job: clearing, resetting, the field count
// a head has for a strip, and copying settings between heads that read identical strips.
namespace StripFields
{

// Clears every field of head h (1..4) back to no colour and no reference, with the editor's default
// tolerance choices. Forced, or when the head's strip is not the custom strip, the head's strip and
// field count become 0 as well; heads 2 to 4 lose their equal strip.
void ClearHead(JobRecipe &job, int h, bool force, int defaultPrealarm, int defaultAlarm);

// Field f of head h fresh (black filter, white, its own solid field, a flat 31-point reference of
// density 0) or taken from the head's field 1 (filter, colour, spectral reference).
void ResetField(JobRecipe &job, int h, int f, bool fromFieldOne);

// Patches a head has for a strip: the custom strip uses the head's own count (1 when 0); a table
// strip adds the patch counts of its triggers, reduced to the head's count when that is set and not
// larger. simulationPatches above 0 replaces all of this while a recorded table is replayed.
int FieldCountFor(
    const JobRecipe &job, const StripTables &tables, int h, int strip, int simulationPatches = 0);

// Head `to` takes the settings of head `from`, field by field: the filter of whichever head has the
// lower reference density (the giver's on a tie), solid field, mode and tolerances; and, unless a run
// is being recorded, the giver's field count.
void CopyEqualHead(JobRecipe &job, int from, int to, bool recording);

// Copies settings between equal heads. head > 0: from that head to the heads that are equal to it;
// head 0: every head j from 2 gives to its equal head. Returns the heads that received (bit h-1).
unsigned PropagateEqualStrips(JobRecipe &job, int headCount, int head, bool recording);

} // namespace StripFields

} // namespace tintor
