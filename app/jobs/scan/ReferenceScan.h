#pragma once

#include "ConsumerModes.h"
#include "EngineLimits.h"
#include "HeadClock.h"
#include "JobRecipe.h"
#include "PatchReading.h"
#include "ReferenceReadingStore.h"
#include "ScanHeadControl.h"
#include "StripTables.h"

#include <QObject>
#include <QString>
#include <array>

namespace tintor
{

// Configuration read by the scan and the test (group "Scan" of the configuration screen).
struct ScanSettings {
    int eScanTime = 30000; // ms after which a scan or test ends
    int eScantimeout = 2000; // ms after which the next strip is tried / the test heads are armed again
    double eMaxColorDelta = 20; // equal-strip limit in dE, 0 = off
    int headCount = 1; // configured heads 1..4
    bool simulationActive = false;
    bool rawDensity = false; // density reference 0 instead of 1
    std::array<int, HeadPositions> simulationPatches {}; // patch counts of the simulation's strip description
};

// The recipe editor's reference scan ("Scan") and strip test ("Test"): which strip is armed on which
// head and when, when a head counts as found, when a run ends and what is learned at its end.
// Driven by three periodic entry points (supervision 300 ms, arming 400 ms, multi-trigger 300 ms)
// whose enabled state the owner turns into timers, and by the readings of the two consumer modes.
class ReferenceScan : public QObject
{
    Q_OBJECT
public:
    static constexpr int SupervisionInterval = 300;
    static constexpr int ArmingInterval = 400;
    static constexpr int MultiTriggerInterval = 300;

    // Language messages of refusals.
    static constexpr int MessageBusy = 12;
    static constexpr int MessageNoLength = 14;
    static constexpr int MessageNoStrip = 195;
    static constexpr int MessageScanCaption = 192;
    static constexpr int MessageScanningCaption = 193;

    ReferenceScan(JobRecipe &job, const StripTables &tables, ScanHeadControl &heads, HeadClock &clock,
        ConsumerModes &modes, QObject *parent = nullptr);

    ScanSettings settings;
    int repeatLength = 0; // job length in 0.1 mm; 0 = no length
    bool templateLoaded = false;
    int defaultPrealarm = 0;
    int defaultAlarm = 0;
    // The console's reference operations; without them a scan reading is stored here directly.
    ReferenceReadingStore *referenceStore = nullptr;

    struct HeadRun {
        bool found = false;
        int scannedStrip = 0;
        int testStrip = 0;
        int countdown = 0;
        bool testSeen = false;
        bool okMark = false;
        std::array<int, PatchSlots> readings {};
    };

    bool scanning() const { return modes_.RecipeMeasuring; }
    bool testing() const { return modes_.StripScanActive; }
    bool supervisionEnabled() const { return supervision_; }
    bool armingEnabled() const { return arming_; }
    bool multiTriggerEnabled() const { return multiTrigger_; }
    const HeadRun &run(int h) const { return runs_[h - 1]; }
    int stepCounter() const { return step_; }

    // Position of the first enabled strip after p (from the start when p is the table size), 1 when
    // none is enabled, 0 for an empty table.
    int NextEnabledStrip(int p) const;
    int FieldCount(int h, int strip) const;
    int TriggerCountAt(int strip) const;

    // Showing the editor (not opened by Back): scan marks, positions and fields back to the start.
    void ResetRecipe();

    // "Scan": starts a scan, or ends a running one. Returns 0 or the language message of a refusal.
    int Scan();
    // Starts the head run of every head (h = 0) or rescans head h.
    int StartHeadRun(int h);
    // Double click on head h's picture: rescans h when it was found or has tried every strip.
    int Rescan(int h);
    void EndScan();
    // A strip from a strip file was pasted onto head h at strip-table position `position`: it is the
    // head's scanned strip, as if a scan had found it there, and equal strips are looked for again.
    void StripPasted(int h, int position);
    // The strip settings chose strip `strip` (a position, 101 custom) for head h: it is the head's
    // scanned strip too; its picture, strip label and equal-strip label are shown again.
    void StripChosen(int h, int strip);
    // Head h's fields changed elsewhere (the colour settings): its picture is drawn again.
    void RedrawHead(int h) { emit headChanged(h); }
    // Stops the supervision, arming and multi-trigger timers (the editor closes).
    void StopTimers();
    // Hides every head's OK mark (a job is being accepted).
    void HideOkMarks();

    // "Test": starts a test, or ends a running one. Returns 0 or a refusal's message.
    int Test();
    void EndTest();

    // Periodic entry points.
    void SupervisionTick();
    void ArmingTick();
    void MultiTriggerTick();

    // Consumer side of the engine's modes RecipeMeasuring and StripScanActive.
    bool RecipeReading(const PatchReading &reading);

    // The reference measuring as the console's reference operations drive it.
    // Every configured head that is not switched off is found and has more than one reading of
    // each of its fields.
    bool everyPatchHasSeveralReadings() const;
    // The scan is complete: ends it (after the 500 ms the complete check gives the message loop).
    void finishReferenceMeasuring();
    void countReferenceReading(int head, int field);
    void redrawReferenceMarks(int head);
    void StripScanReading(int head, int patch);

signals:
    void stripLabelChanged(int head, const QString &text);
    void equalStripLabelChanged(int head, const QString &text);
    void okMarkChanged(int head, bool shown);
    void headChanged(int head); // redraw head's strip picture
    void headCleared(int head); // head's fields cleared: its picture back to field 1
    void jobFieldsUnlocked();
    void scanStateChanged(bool running);
    void testStateChanged(bool running);
    void testEnabledChanged(bool enabled);
    void fullScanAvailable(bool available);
    void timersChanged();

private:
    void clearFields(int h);
    void armTrigger(int h, int strip, int t);
    void refreshCountdowns();
    void checkScanComplete();
    void coverageCheck();
    void equalStripDetection();
    void setArming(bool on);
    void setSupervision(bool on);
    void setMultiTrigger(bool on);
    void restartArming();
    bool fieldsCovered(int h, int strip, int minimum) const;
    bool triedEveryStrip(int h) const;

    JobRecipe &job_;
    const StripTables &tables_;
    ScanHeadControl &heads_;
    HeadClock &clock_;
    ConsumerModes &modes_;
    std::array<HeadRun, HeadPositions> runs_ {};
    uint32_t scanStart_ = 0;
    uint32_t testStart_ = 0;
    uint32_t testBegun_ = 0; // the test's first arming (or "Test" itself): its time limit counts from here
    bool testArmed_ = false;
    bool ending_ = false;
    bool supervision_ = false;
    bool arming_ = false;
    bool multiTrigger_ = false;
    bool inMultiTrigger_ = false;
    int step_ = 0;
};

// Reference density x 100 of a spectral reference at a filter code (the curve's point number code,
// or on a shorter curve the point whose wavelength rounds to 400 + 10 x code; 64 black: the highest
// density),
// at most 299.
int ReferenceDensityAt(const JobRecipe::SpectralReference &spectrum, int filter);

} // namespace tintor
