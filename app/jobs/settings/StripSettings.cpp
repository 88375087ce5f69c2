/*
 * Holds the operator's pending strip choices for one head and writes them into the job only when
 * Apply succeeds. Prepare reads the head from the job and sets the head every later call works on.
 * stripControls derives the offered patch counts and the patch count from the strip entry, and
 * rebuildEqualList keeps the equal-head choice matching that count. Each choice re-runs the part
 * of this chain it affects and emits changed. Apply checks the cycle time and equal head, writes
 * the head, resets the fields a larger count adds and reports the strip to the reference scan.
 */
#include "StripSettings.h"

#include "ReferenceScan.h"
#include "Settings.h"
#include "StripFields.h"
#include "StripTables.h"

#include <algorithm>

namespace tintor
{

StripSettings::StripSettings(
    JobRecipe &job, const StripTables &tables, ReferenceScan &scan, Settings &settings, QObject *parent)
    : QObject(parent)
    , job_(job)
    , tables_(tables)
    , scan_(scan)
    , settings_(settings)
{
}

int StripSettings::stripEntries() const
{
    // Entry 0 is the custom strip, so a table of N strips gives N + 1 entries, and an empty table
    // leaves only entry 0.
    return tables_.stripCount() + 1;
}

QString StripSettings::stripName(int entry) const
{
    const TStrip *strip = entry > 0 ? tables_.strip(entry) : nullptr;
    return strip ? strip->stripName : QString();
}

int StripSettings::triggerCount(int entry) const
{
    return entry > 0 ? scan_.TriggerCountAt(entry) : 0;
}

int StripSettings::stripPatches(int entry) const
{
    int sum = 0;
    for (int t = 0; t < triggerCount(entry); ++t)
        if (const TriggerDef *d = tables_.stripTrigger(entry, t))
            sum += d->patchCount;
    // Example: triggers of 20 and 30 patches give 50, capped at PatchSlots; a strip whose triggers
    // report no patches offers PatchSlots.
    return sum > 0 ? std::min(sum, PatchSlots) : PatchSlots;
}

void StripSettings::Prepare(int h)
{
    // An out-of-range head number is clamped, so job_.head always gets a valid index.
    head_ = std::clamp(h, 1, HeadPositions);
    const JobRecipe::Head &head = job_.head(head_);
    // A stored strip of 0 means none, so the strip the last scan found is used instead; any value
    // that is not a table entry becomes entry 0.
    int a = head.strip != 0 ? head.strip : scan_.run(head_).scannedStrip;
    entry_ = a > 0 && a < stripEntries() ? a : 0;
    // previousCount_ keeps the stored count so Apply can tell which fields a larger count adds.
    previousCount_ = head.fieldCount;
    patchCount_ = head.fieldCount;
    equal_ = head.equalStripe;
    stripControls();
    // A cycle time of 0 or less counts as none; the text then comes from the settings' timer
    // value.
    cycleText_ = head.cycleTime > 0 ? QString::number(head.cycleTime) : settings_.mktimer();
    emit changed();
}

void StripSettings::stripControls()
{
    patchCounts_.clear();
    const int patches = custom() ? PatchSlots : stripPatches(entry_);
    // The list runs downwards, so 5 patches give {5, 4, 3, 2, 1}.
    for (int n = patches; n >= 1; --n)
        patchCounts_.push_back(n);
    patchCountFree_ = true;
    if (custom()) {
        // The custom list starts at PatchSlots and ends at 1, so choosing the custom strip sets
        // the count to 1.
        patchCount_ = patchCounts_.back();
    } else if (triggerCount(entry_) >= 2) {
        // A strip of several triggers is measured whole.
        patchCountFree_ = false;
        patchCount_ = patches;
    } else {
        // A kept count stays if it fits: 0 becomes the strip's patches, and 40 on a 24-patch strip
        // becomes 24.
        patchCount_ = std::clamp(patchCount_ > 0 ? patchCount_ : patches, 1, patches);
    }
    rebuildEqualList();
}

void StripSettings::rebuildEqualList()
{
    equalHeads_ = { 0 };
    // Only earlier heads whose stored count equals the pending count qualify: for head 3 with
    // count 12, head 1 at 12 and head 2 at 8 give {0, 1}.
    for (int j = 1; j < head_; ++j)
        if (job_.head(j).fieldCount == patchCount_)
            equalHeads_.push_back(j);
    // An equal head that no longer qualifies falls back to the blank entry 0, which is always in
    // the list.
    if (std::find(equalHeads_.begin(), equalHeads_.end(), equal_) == equalHeads_.end())
        equal_ = 0;
}

void StripSettings::ChooseStrip(int entry)
{
    if (entry < 0 || entry >= stripEntries())
        return;
    entry_ = entry;
    stripControls();
    emit changed();
}

void StripSettings::SetCustom(bool on)
{
    // Leaving custom picks table entry 1, or stays at 0 when the table is empty.
    ChooseStrip(on ? 0 : std::min(1, stripEntries() - 1));
}

void StripSettings::ChoosePatchCount(int count)
{
    // Custom counts are not clamped here; Apply limits them to 1..PatchSlots.
    if (!custom())
        count = std::clamp(count, 1, stripPatches(entry_));
    patchCount_ = count;
    rebuildEqualList();
    emit changed();
}

void StripSettings::ChooseEqual(int head)
{
    equal_ = head;
    emit changed();
}

void StripSettings::TypeCycleTime(const QString &text)
{
    cycleText_ = text;
    emit changed();
}

int StripSettings::Apply(bool recording)
{
    // Everything is checked before anything is changed.
    int cycleTime = job_.head(head_).cycleTime;
    if (custom()) {
        QString text = cycleText_.trimmed();
        if (text.isEmpty())
            text = settings_.mktimer();
        bool ok = false;
        const int ms = text.toInt(&ok);
        // toInt accepts a sign, as in "+500", so the digit check is what limits the text to plain
        // digits; "150" is refused as below 200.
        const bool digits
            = std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (!ok || !digits || ms < MinimumCycleTime || ms > MaximumCycleTime)
            return MessageCycleTime;
        cycleText_ = text;
        cycleTime = ms;
    }
    // Head 1 has no earlier head, so its equal choice is neither checked nor stored.
    if (head_ > 1 && equal_ != 0
        && (equal_ >= head_
            || std::find(equalHeads_.begin(), equalHeads_.end(), equal_) == equalHeads_.end()))
        return MessageEqualStrip;

    JobRecipe::Head &head = job_.head(head_);
    const int previous = previousCount_;
    if (!recording)
        head.fieldCount = uint8_t(std::clamp(patchCount_, 1, PatchSlots));
    if (head_ > 1)
        head.equalStripe = uint8_t(equal_);
    head.strip = custom() ? JobRecipe::CustomStrip : entry_;
    if (custom())
        settings_.setMktimer(cycleText_);
    head.cycleTime = cycleTime;
    // Fields the larger count adds start fresh; a smaller count changes no field.
    for (int f = previous + 1; f <= head.fieldCount; ++f) {
        // Example: going from 8 to 12 fields resets fields 9 to 12 and sets their mode to 0.
        StripFields::ResetField(job_, head_, f, false);
        job_.field(head_, f).mode = 0;
    }
    // Updated so a second Apply does not reset the same fields again.
    previousCount_ = head.fieldCount;
    scan_.StripChosen(head_, head.strip);
    emit changed();
    return 0;
}

} // namespace tintor
