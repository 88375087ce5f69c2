#pragma once

#include "JobRecipe.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

namespace tintor
{

class ReferenceScan;
class Settings;
class StripTables;

// The strip settings of one head: which strip it reads (an entry of the strip table, or the custom
// strip), how many of the strip's patches are used, which earlier head reads an identical strip,
// and for the custom strip the head's cycle time. Nothing reaches the job before Apply.
class StripSettings : public QObject
{
    Q_OBJECT
public:
    static constexpr int MessageCustomStrip = 200;
    static constexpr int MessageCycleTime = 281; // not a number, or below 200 ms
    static constexpr int MessageEqualStrip = 282; // not an earlier head of the same patch count
    static constexpr int MinimumCycleTime = 200;
    static constexpr int MaximumCycleTime = 9999;

    StripSettings(JobRecipe &job, const StripTables &tables, ReferenceScan &scan, Settings &settings,
        QObject *parent = nullptr);

    // The head's settings as the job has them (its strip, else the strip the last scan found).
    void Prepare(int h);

    int head() const { return head_; }
    // Entries of the strip list: 0 the custom strip, 1..N the strip table.
    int stripEntries() const;
    QString stripName(int entry) const; // entry 0: empty (the caption is message 200)
    int stripEntry() const { return entry_; }
    bool custom() const { return entry_ == 0; }
    // The patch counts offered, from the strip's patches down to 1.
    const std::vector<int> &patchCounts() const { return patchCounts_; }
    int patchCount() const { return patchCount_; }
    bool patchCountEnabled() const { return !custom() && patchCountFree_; }
    // The equal-strip list: 0 (the blank entry), then the earlier heads of the chosen patch count.
    const std::vector<int> &equalHeads() const { return equalHeads_; }
    int equalHead() const { return equal_; }
    bool equalEnabled() const { return !custom() && head_ > 1; }
    QString cycleTimeText() const { return cycleText_; }
    bool cycleTimeEnabled() const { return custom(); }

    // The operator's choices.
    void ChooseStrip(int entry);
    void SetCustom(bool on);
    // A count above the strip's patches becomes the strip's patches.
    void ChoosePatchCount(int count);
    void ChooseEqual(int head);
    // The cycle time as typed (checked by Apply).
    void TypeCycleTime(const QString &text);

    // OK: 0 when applied, else the message of the refusal (nothing changed then). recording: the
    // console records a run, so the field count stays.
    int Apply(bool recording);

    // Patches of strip `entry` over all its triggers (64 for a strip without patches).
    int stripPatches(int entry) const;
    int triggerCount(int entry) const;

signals:
    void changed();

private:
    void stripControls();
    void rebuildEqualList();

    JobRecipe &job_;
    const StripTables &tables_;
    ReferenceScan &scan_;
    Settings &settings_;
    int head_ = 1;
    int entry_ = 0;
    bool patchCountFree_ = true;
    std::vector<int> patchCounts_;
    int patchCount_ = 1;
    int previousCount_ = 0;
    std::vector<int> equalHeads_ { 0 };
    int equal_ = 0;
    QString cycleText_;
};

} // namespace tintor
