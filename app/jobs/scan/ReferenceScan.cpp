/*
 * Runs the reference scan and the strip test. The scan searches each head's strip table for the
 * strip that head sees and learns the strip's fields from the readings; the test checks that every
 * field of a chosen strip gets read. Three flags (arming, multi-trigger, supervision) gate
 * ArmingTick, MultiTriggerTick and SupervisionTick, and every change of a flag is announced by
 * timersChanged. Per-head progress is kept in runs_ (found strip, trigger countdown, reading
 * counts per field, test state), while positions, fields and equal-strip marks are written into
 * the shared JobRecipe. Scan and Test each toggle their mode, readings arrive through
 * RecipeReading and StripScanReading, and EndScan or EndTest stops the heads and the timers.
 */
#include "ReferenceScan.h"

#include "Colorimetry.h"
#include "EngineLimits.h"
#include "HeadArming.h"
#include "StripFields.h"

#include <algorithm>
#include <cmath>

namespace tintor
{

int ReferenceDensityAt(const JobRecipe::SpectralReference &spectrum, int filter)
{
    if (spectrum.pointCount == 0)
        return 0;
    double density = 0.0;
    if (filter == BlackFilter) {
        density = *std::max_element(spectrum.density.begin(), spectrum.density.begin() + spectrum.pointCount);
    } else if (filter >= 0 && filter < SpectralPoints) {
        // A filter code is a point of the curve, whatever wavelength the axis gives that point
        // (535 nm for magenta's 14, 625 nm for cyan's 23). A curve of fewer points is searched for
        // the point whose wavelength rounds (halves up) to the code's 10 nm step.
        if (spectrum.pointCount == SpectralPoints) {
            density = spectrum.density[size_t(filter)];
        } else {
            for (int p = 0; p < spectrum.pointCount; ++p)
                if (const int nm = spectrum.wavelength[size_t(p)]; nm >= 395 && (nm - 395) / 10 == filter)
                    density = spectrum.density[size_t(p)];
        }
    }
    // A learned density of 3.00 or more is kept at the top of the reference list.
    return std::clamp(int(std::lround(density * 100.0)), 0, 299);
}

ReferenceScan::ReferenceScan(JobRecipe &job, const StripTables &tables, ScanHeadControl &heads,
    HeadClock &clock, ConsumerModes &modes, QObject *parent)
    : QObject(parent)
    , job_(job)
    , tables_(tables)
    , heads_(heads)
    , clock_(clock)
    , modes_(modes)
{
}

// Strips are numbered from 1, and the first enabled strip after p is returned; a p at or past the
// table end restarts the search from the start. With 5 strips and strip 4 disabled, p = 3 gives 5
// and p = 5 gives the first enabled strip. When no enabled strip follows, 1 is returned; an empty
// table gives 0.
int ReferenceScan::NextEnabledStrip(int p) const
{
    const int size = tables_.stripCount();
    if (size == 0)
        return 0;
    if (p >= size)
        p = 0;
    for (int s = std::max(p, 0) + 1; s <= size; ++s)
        if (const TStrip *strip = tables_.strip(s); strip && strip->enabled)
            return s;
    return 1;
}

bool ReferenceScan::triedEveryStrip(int h) const
{
    // At the end of the table, or no enabled strip after the head's position: a last strip that is
    // disabled must not send the search back to the start for ever.
    const int size = tables_.stripCount();
    const int position = job_.head(h).scanPosition;
    if (position >= size)
        return true;
    for (int s = std::max(position, 0) + 1; s <= size; ++s)
        if (const TStrip *strip = tables_.strip(s); strip && strip->enabled)
            return false;
    return true;
}

int ReferenceScan::FieldCount(int h, int strip) const
{
    // With simulation on, the head's simulated patch count is passed on; otherwise 0 is passed.
    const int sim = settings.simulationActive ? settings.simulationPatches[h - 1] : 0;
    return StripFields::FieldCountFor(job_, tables_, h, strip, sim);
}

int ReferenceScan::TriggerCountAt(int strip) const
{
    // The custom strip is armed with one trigger. A position of 0 or less has no triggers, so its
    // countdown stays 0 and ArmingTick skips that head.
    if (strip == JobRecipe::CustomStrip)
        return 1;
    if (strip <= 0)
        return 0;
    return HeadArming::TriggerCount(tables_, strip);
}

void ReferenceScan::clearFields(int h)
{
    // The fields are reset to the default prealarm and alarm and the ok mark is hidden. The
    // equal-strip label exists only from head 2, because a head can only be marked equal to a
    // lower-numbered head.
    StripFields::ClearHead(job_, h, false, defaultPrealarm, defaultAlarm);
    runs_[h - 1].okMark = false;
    emit okMarkChanged(h, false);
    if (h >= 2)
        emit equalStripLabelChanged(h, QString());
    emit headCleared(h);
    emit headChanged(h);
}

void ReferenceScan::setArming(bool on)
{
    // timersChanged fires only when one of the three timer flags really changes, so repeated calls
    // with the same value emit nothing.
    if (arming_ != on) {
        arming_ = on;
        emit timersChanged();
    }
}

void ReferenceScan::setSupervision(bool on)
{
    if (supervision_ != on) {
        supervision_ = on;
        emit timersChanged();
    }
}

void ReferenceScan::setMultiTrigger(bool on)
{
    if (multiTrigger_ != on) {
        multiTrigger_ = on;
        emit timersChanged();
    }
}

void ReferenceScan::ResetRecipe()
{
    emit jobFieldsUnlocked();
    for (int h = 1; h <= HeadPositions; ++h) {
        HeadRun &r = runs_[h - 1];
        r.found = false;
        r.scannedStrip = 0;
        r.okMark = false;
        r.readings = {};
        // A head set to the custom strip keeps the custom strip as its scan position; every other
        // head restarts its search at strip 1.
        job_.head(h).scanPosition = job_.head(h).strip == JobRecipe::CustomStrip ? JobRecipe::CustomStrip : 1;
        clearFields(h);
    }
}

int ReferenceScan::Scan()
{
    // Pressing Scan while scanning ends the scan. While a test runs, the scan is refused with
    // MessageBusy.
    if (scanning()) {
        EndScan();
        return 0;
    }
    if (testing())
        return MessageBusy;
    // The fields are cleared and the countdowns are set before the length check, so a scan refused
    // for lack of a length still leaves the heads cleared.
    for (int h = 1; h <= settings.headCount; ++h) {
        clearFields(h);
        const int pos = job_.head(h).scanPosition;
        runs_[h - 1].countdown = pos > 0 ? TriggerCountAt(pos) : 0;
    }
    if (repeatLength <= 0)
        return MessageNoLength;
    templateLoaded = false;
    for (int h = 1; h <= HeadPositions; ++h) {
        emit stripLabelChanged(h, QString());
        // StartHeadRun(0) then resets the recipe and moves every non-custom head to the first
        // enabled strip.
        job_.head(h).scanPosition = 1;
        runs_[h - 1].found = false;
        runs_[h - 1].scannedStrip = 0;
    }
    return StartHeadRun(0);
}

int ReferenceScan::StartHeadRun(int h)
{
    if (h == 0)
        ResetRecipe();
    if (repeatLength <= 0)
        return MessageNoLength;
    if (h != 0)
        emit stripLabelChanged(h, QString());
    setSupervision(true);
    heads_.openLink();
    // Head 0 starts all heads. A head number restarts the search for that head alone: the head is
    // stopped and, after a wait of 200 on the head clock, cleared and moved on to the next enabled
    // strip after the one it had found.
    if (h != 0) {
        heads_.stop(h);
        clock_.wait(200);
        clearFields(h);
        HeadRun &r = runs_[h - 1];
        if (job_.head(h).strip == JobRecipe::CustomStrip) {
            job_.head(h).scanPosition = JobRecipe::CustomStrip;
        } else {
            // A found strip at or past the table end makes the search wrap. With 5 strips,
            // scannedStrip 3 continues at NextEnabledStrip(3) and scannedStrip 5 continues at the
            // first enabled strip.
            const int from = r.scannedStrip < tables_.stripCount() ? r.scannedStrip : 0;
            job_.head(h).scanPosition = NextEnabledStrip(from);
        }
        r.scannedStrip = 0;
        r.found = false;
    }
    modes_.RecipeMeasuring = true;
    emit scanStateChanged(true);
    // A step_ of 0 makes the next ArmingTick begin with head 1, and scanStart_ starts the time
    // limits that SupervisionTick checks.
    step_ = 0;
    scanStart_ = clock_.tick();
    if (h != 0) {
        runs_[h - 1].countdown = TriggerCountAt(job_.head(h).scanPosition);
    } else {
        for (int k = 1; k <= HeadPositions; ++k) {
            JobRecipe::Head &head = job_.head(k);
            if (head.scanPosition != JobRecipe::CustomStrip)
                head.scanPosition = NextEnabledStrip(0);
            runs_[k - 1].countdown = TriggerCountAt(head.scanPosition);
        }
    }
    setArming(true);
    return 0;
}

int ReferenceScan::Rescan(int h)
{
    if (h < 1 || h > settings.headCount || testing())
        return 0;
    const HeadRun &r = runs_[h - 1];
    // A head that is still searching its table is left alone; only a head that found a strip or
    // tried every strip is restarted.
    if (!r.found && !triedEveryStrip(h))
        return 0;
    return StartHeadRun(h);
}

void ReferenceScan::refreshCountdowns()
{
    // In test mode the countdown follows the tested strip; otherwise it follows the head's scan
    // position.
    for (int h = 1; h <= HeadPositions; ++h)
        runs_[h - 1].countdown
            = TriggerCountAt(testing() ? runs_[h - 1].testStrip : job_.head(h).scanPosition);
}

void ReferenceScan::ArmingTick()
{
    if (!arming_ || multiTrigger_)
        return;
    // Each tick advances step_ by one head and arms at most that head. Once step_ passes
    // headCount, the arming pass ends and the test button is enabled again. A head that is absent
    // (without simulation), already found, already seen in the test, or without triggers uses up
    // its tick without being armed.
    for (;;) {
        ++step_;
        if (step_ > settings.headCount) {
            emit testEnabledChanged(true);
            step_ = 0;
            setArming(false);
            return;
        }
        const int h = step_;
        const HeadRun &r = runs_[h - 1];
        if (!settings.simulationActive && !heads_.present(h))
            return;
        if ((scanning() && r.found) || (testing() && r.testSeen) || r.countdown == 0)
            return;
        const int s = testing() ? r.testStrip : job_.head(h).scanPosition;
        // A strip with several triggers is handed to MultiTriggerTick. ArmingTick then returns
        // early while multiTrigger_ is set, until every trigger of that head has been armed.
        if (TriggerCountAt(s) > 1)
            setMultiTrigger(true);
        else
            armTrigger(h, s, 0);
        return;
    }
}

void ReferenceScan::MultiTriggerTick()
{
    if (!multiTrigger_ || inMultiTrigger_)
        return;
    // inMultiTrigger_ keeps a nested call from running while another call is still in progress.
    inMultiTrigger_ = true;
    const int h = step_;
    if (h < 1 || h > HeadPositions) {
        setMultiTrigger(false);
        inMultiTrigger_ = false;
        return;
    }
    HeadRun &r = runs_[h - 1];
    const int s = testing() ? r.testStrip : job_.head(h).scanPosition;
    // Triggers are armed from the highest index down: a countdown of 3 arms triggers 2, 1 and 0 on
    // three ticks. At 0 the flag drops and ArmingTick carries on with the next head.
    if (r.countdown != 0) {
        r.countdown -= 1;
        armTrigger(h, s, r.countdown);
    }
    if (r.countdown == 0) {
        clock_.wait(200);
        setMultiTrigger(false);
    }
    inMultiTrigger_ = false;
}

void ReferenceScan::armTrigger(int h, int s, int t)
{
    HeadRun &r = runs_[h - 1];
    // The reading counts restart at every arming, so coverage counts only the readings taken since
    // the latest trigger was armed.
    r.readings = {};
    if (s == 0)
        return;
    // Only the last trigger (t == 0) restarts the test timing. The first arming of a test also
    // sets testBegun_, from which the overall test limit counts.
    if (testing() && t == 0) {
        testStart_ = clock_.tick();
        if (!testArmed_) {
            testArmed_ = true;
            testBegun_ = testStart_;
        }
        r.testSeen = false;
    }
    // In a scan, the last trigger also fixes the strip being searched. A position past the table
    // end restarts at the first enabled strip, a disabled strip moves on to the next enabled one,
    // and the head is marked as not found for that strip.
    if (scanning() && t == 0 && s != JobRecipe::CustomStrip) {
        const int size = tables_.stripCount();
        if (size == 0)
            return;
        if (s > size)
            s = NextEnabledStrip(0);
        if (const TStrip *strip = tables_.strip(s); !strip || !strip->enabled)
            s = NextEnabledStrip(s);
        emit jobFieldsUnlocked();
        scanStart_ = clock_.tick();
        job_.head(h).scanPosition = s;
        r.found = false;
        const TStrip *strip = tables_.strip(s);
        emit stripLabelChanged(h, QStringLiteral("Scan ") + QString::number(strip ? strip->stripNo : s));
    } else if (scanning() && t == 0) {
        emit jobFieldsUnlocked();
        scanStart_ = clock_.tick();
        job_.head(h).scanPosition = s;
        r.found = false;
        emit stripLabelChanged(h, QStringLiteral("Scan C"));
    }
    if (s == JobRecipe::CustomStrip) {
        // The custom strip waits the head's own cycle time ("Timer" of the job) before its fields.
        const ArmFields f
            = HeadArming::FullWidthArmFields(h, FieldCount(h, s), repeatLength, job_.head(h).cycleTime);
        heads_.arm(h, s, false, f);
        return;
    }
    // In a test of a one-trigger strip, the head's field count is passed on as an override;
    // otherwise 0 is passed.
    const int override = testing() && TriggerCountAt(s) < 2 ? FieldCount(h, s) : 0;
    const std::optional<ArmFields> f
        = HeadArming::ArmFieldsFor(tables_, h, s, t, settings.rawDensity, repeatLength, override);
    // When ArmFieldsFor yields nothing, the head is not armed.
    if (f)
        heads_.arm(h, s, HeadArming::SuppressStopFor(tables_, s, t), *f);
}

void ReferenceScan::SupervisionTick()
{
    if (!supervision_ || ending_)
        return;
    const uint32_t now = clock_.tick();
    if (scanning()) {
        // Both scan limits count from scanStart_, which every new strip arming restarts. After
        // eScantimeout, the arming stops if every head has found a strip or tried them all.
        // Otherwise the heads still searching move on to their next enabled strip and the arming
        // restarts.
        if (HeadClock::elapsed(scanStart_, now) > uint32_t(settings.eScantimeout)) {
            bool allAtEnd = true;
            for (int h = 1; h <= settings.headCount; ++h)
                if (!runs_[h - 1].found && !triedEveryStrip(h))
                    allAtEnd = false;
            if (allAtEnd) {
                setArming(false);
            } else {
                scanStart_ = now;
                for (int h = 1; h <= HeadPositions; ++h) {
                    JobRecipe::Head &head = job_.head(h);
                    // Heads that are found, that hold a scanned strip or that use the custom strip
                    // keep their position.
                    if (runs_[h - 1].found || runs_[h - 1].scannedStrip != 0
                        || head.scanPosition == JobRecipe::CustomStrip)
                        continue;
                    head.scanPosition = NextEnabledStrip(head.scanPosition);
                }
                refreshCountdowns();
                restartArming();
            }
        }
        if (HeadClock::elapsed(scanStart_, now) > uint32_t(settings.eScanTime))
            EndScan();
    } else if (testing()) {
        // After eScantimeout, the test arming stops once every head has been seen; otherwise all
        // heads are armed again.
        if (HeadClock::elapsed(testStart_, now) > uint32_t(settings.eScantimeout)) {
            bool allSeen = true;
            for (int h = 1; h <= settings.headCount; ++h)
                if (!runs_[h - 1].testSeen)
                    allSeen = false;
            if (allSeen) {
                setArming(false);
            } else {
                restartArming();
            }
        }
        // Every arming restarts the test start tick; a head that never answers is armed again
        // and again, so the time limit counts from the test's first arming.
        if (HeadClock::elapsed(testBegun_, now) > uint32_t(settings.eScanTime))
            EndTest();
    }
}

void ReferenceScan::restartArming()
{
    // A head whose triggers are still being armed one by one finishes first: the arming goes on
    // from that head.
    if (!multiTrigger_)
        step_ = 0;
    setArming(true);
}

bool ReferenceScan::fieldsCovered(int h, int strip, int minimum) const
{
    const int n = FieldCount(h, strip);
    const HeadRun &r = runs_[h - 1];
    // The result is true when each field of the strip, up to PatchSlots, has at least minimum
    // readings since the last arming. A strip without fields never counts as covered. The scan
    // asks for 2 readings per field and the test for 1.
    for (int f = 1; f <= n && f <= PatchSlots; ++f)
        if (r.readings[f - 1] < minimum)
            return false;
    return n > 0;
}

bool ReferenceScan::RecipeReading(const PatchReading &reading)
{
    const int h = reading.head;
    // A reading that comes outside a scan, or whose head or patch is out of range, is refused and
    // false is returned.
    if (!scanning() || h < 1 || h > HeadPositions || reading.patch < 1 || reading.patch > PatchSlots)
        return false;
    HeadRun &r = runs_[h - 1];
    // The first reading of a head fixes its strip at the current scan position. The field count is
    // clamped to 0..PatchSlots, and the label shows the strip name, or "C" for the custom strip.
    if (!r.found) {
        r.found = true;
        r.scannedStrip = job_.head(h).scanPosition;
        job_.head(h).fieldCount = uint8_t(std::clamp(FieldCount(h, r.scannedStrip), 0, PatchSlots));
        QString label = QStringLiteral("C");
        if (r.scannedStrip != JobRecipe::CustomStrip)
            if (const TStrip *s = tables_.strip(r.scannedStrip))
                label = s->stripName;
        emit stripLabelChanged(h, label);
    }
    // With a referenceStore set, storing and counting the reading are left to it; otherwise the
    // reading is written into the job here.
    if (referenceStore) {
        referenceStore->storeReferenceReading(reading);
    } else {
        JobRecipe::Field &field = job_.field(h, reading.patch);
        // The colour keeps its low 24 bits. Curve values are in thousandths, so 1234 becomes a
        // density of 1.234, and a zero wavelength falls back to 400 + 10 × p nm.
        field.colour = int32_t(reading.displayColour & 0xFFFFFF);
        field.spectrum.clear();
        for (int p = 0; p < SpectralPoints; ++p)
            field.spectrum.addPoint(
                reading.axis[p] != 0 ? reading.axis[p] : 400 + 10 * p, reading.curve[p] / 1000.0);
        // The first patch that is read becomes the solid field when none is set yet.
        if (field.solidField == 0)
            field.solidField = reading.patch;
        countReferenceReading(h, reading.patch);
        redrawReferenceMarks(h);
    }
    if (scanning())
        checkScanComplete();
    return true;
}

bool ReferenceScan::everyPatchHasSeveralReadings() const
{
    if (!scanning())
        return false;
    for (int h = 1; h <= settings.headCount; ++h) {
        const HeadRun &r = runs_[h - 1];
        // Heads switched off on the console are ignored. Any other head that has no found strip,
        // or has a field read fewer than twice, keeps the scan running.
        if (heads_.disabledOnConsole(h))
            continue;
        if (!r.found || !fieldsCovered(h, r.scannedStrip, 2))
            return false;
    }
    return true;
}

void ReferenceScan::finishReferenceMeasuring()
{
    if (!scanning() || ending_)
        return;
    clock_.wait(500);
    // After the wait the state is checked again, and EndScan runs only if the scan is still on and
    // not yet ending.
    if (scanning() && !ending_)
        EndScan();
}

void ReferenceScan::countReferenceReading(int head, int field)
{
    if (head >= 1 && head <= HeadPositions && field >= 1 && field <= PatchSlots)
        ++runs_[head - 1].readings[field - 1];
}

void ReferenceScan::redrawReferenceMarks(int head)
{
    if (head >= 1 && head <= HeadPositions)
        emit headChanged(head);
}

void ReferenceScan::checkScanComplete()
{
    if (everyPatchHasSeveralReadings())
        finishReferenceMeasuring();
}

void ReferenceScan::EndScan()
{
    if (ending_)
        return;
    // While ending_ is set, a nested EndScan call returns at once and SupervisionTick does nothing
    // while the results are evaluated.
    ending_ = true;
    modes_.RecipeMeasuring = false;
    StopTimers();
    for (int h = 1; h <= settings.headCount; ++h)
        heads_.stop(h);
    emit scanStateChanged(false);
    for (int h = 1; h <= HeadPositions; ++h) {
        HeadRun &r = runs_[h - 1];
        if (!r.found) {
            emit stripLabelChanged(h, QString());
            r.scannedStrip = 0;
            continue;
        }
        // A strip read at least twice per field gets a reference density for each measured field
        // whose reference is still 0. A partly read strip is cleared.
        if (fieldsCovered(h, r.scannedStrip, 2)) {
            const int n = FieldCount(h, r.scannedStrip);
            for (int f = 1; f <= n; ++f) {
                JobRecipe::Field &field = job_.field(h, f);
                if (field.spectrum.pointCount > 0 && field.reference == 0)
                    field.reference = ReferenceDensityAt(field.spectrum, field.filter);
            }
        } else {
            const int scanned = r.scannedStrip;
            clearFields(h);
            // scannedStrip is kept after clearing so that coverageCheck still examines this head.
            r.scannedStrip = scanned;
        }
    }
    coverageCheck();
    if (settings.headCount >= 2 && settings.eMaxColorDelta > 0)
        equalStripDetection();
    ending_ = false;
}

void ReferenceScan::StripPasted(int h, int position)
{
    // A pasted strip counts as found at that position. Equal strips are then searched again under
    // the same conditions as at EndScan.
    if (h < 1 || h > HeadPositions || position <= 0)
        return;
    HeadRun &r = runs_[h - 1];
    r.found = true;
    r.scannedStrip = position;
    job_.head(h).scanPosition = position;
    if (settings.headCount >= 2 && settings.eMaxColorDelta > 0)
        equalStripDetection();
}

void ReferenceScan::StripChosen(int h, int strip)
{
    if (h < 1 || h > HeadPositions)
        return;
    runs_[h - 1].scannedStrip = strip;
    QString label = QStringLiteral("C");
    if (strip != JobRecipe::CustomStrip) {
        const TStrip *s = tables_.strip(strip);
        label = s ? s->stripName : QString();
    }
    emit stripLabelChanged(h, label);
    const int e = job_.head(h).equalStripe;
    // An equalStripe of 1 shows "A", 2 shows "B", and 0 shows no label.
    emit equalStripLabelChanged(h, e > 0 ? QString(QChar(u'A' + e - 1)) : QString());
    emit headChanged(h);
}

void ReferenceScan::StopTimers()
{
    setArming(false);
    setMultiTrigger(false);
    setSupervision(false);
}

void ReferenceScan::HideOkMarks()
{
    for (int h = 1; h <= HeadPositions; ++h) {
        runs_[h - 1].okMark = false;
        emit okMarkChanged(h, false);
    }
}

void ReferenceScan::coverageCheck()
{
    bool anyFound = false;
    for (int h = 1; h <= HeadPositions; ++h) {
        HeadRun &r = runs_[h - 1];
        if (r.scannedStrip == 0)
            continue;
        const int n = FieldCount(h, r.scannedStrip);
        int coloured = 0;
        for (int f = 1; f <= n && f <= PatchSlots; ++f)
            if (job_.field(h, f).colour != -1)
                ++coloured;
        // A head whose strip has fewer coloured fields (colour other than -1) than its field count
        // loses the strip. fullScanAvailable then reports whether any head still has a found
        // strip.
        if (coloured < n) {
            clearFields(h);
            r.scannedStrip = 0;
            r.found = false;
            emit stripLabelChanged(h, QString());
        }
        anyFound = anyFound || r.found;
    }
    emit fullScanAvailable(anyFound);
}

void ReferenceScan::equalStripDetection()
{
    // All marks are zeroed first, including those of heads beyond headCount.
    for (JobRecipe::Head &head : job_.heads)
        head.equalStripe = 0;
    auto colouredCount = [&](int h) {
        const int n = FieldCount(h, runs_[h - 1].scannedStrip);
        int d = 0;
        for (int f = 1; f <= n && f <= PatchSlots; ++f)
            if (job_.field(h, f).colour != -1)
                ++d;
        return d;
    };
    // Two heads are equal when they hold the same strip with the same number of coloured fields,
    // and each of those fields differs by at most eMaxColorDelta in DeltaE between their Lab
    // values.
    auto equal = [&](int i, int j) {
        const int s = runs_[i - 1].scannedStrip;
        if (s == 0 || s != runs_[j - 1].scannedStrip)
            return false;
        const int d = colouredCount(i);
        if (d != colouredCount(j))
            return false;
        for (int f = 1; f <= d; ++f) {
            SpectralCurve a {}, b {};
            const auto &sa = job_.field(i, f).spectrum;
            const auto &sb = job_.field(j, f).spectrum;
            for (int p = 0; p < SpectralPoints; ++p) {
                // Densities are scaled back to the thousandths in which they were read, and
                // missing points count as 0.
                a[p] = p < sa.pointCount ? sa.density[p] * 1000.0 : 0.0;
                b[p] = p < sb.pointCount ? sb.density[p] * 1000.0 : 0.0;
            }
            const Lab la = CurveToLab(a);
            const Lab lb = CurveToLab(b);
            if (DeltaE(la.L, la.a, la.b, lb.L, lb.a, lb.b) > settings.eMaxColorDelta)
                return false;
        }
        return true;
    };
    if (settings.headCount == 2) {
        if (equal(1, 2)) {
            job_.head(2).equalStripe = 1;
            const int n = job_.head(1).fieldCount;
            for (int f = 1; f <= n && f <= PatchSlots; ++f) {
                JobRecipe::Field &f1 = job_.field(1, f);
                JobRecipe::Field &f2 = job_.field(2, f);
                // With two equal heads, both fields take the filter of the field with the lower
                // reference density: f1 at 120 and f2 at 95 give f2's filter. A tie keeps f1's
                // filter.
                const uint8_t code = f2.reference < f1.reference ? f2.filter : f1.filter;
                f1.filter = code;
                f2.filter = code;
            }
        }
    } else {
        // With more heads, head j is marked with the highest lower-numbered head it equals,
        // because later values of i overwrite earlier ones: head 3 equal to heads 1 and 2 gets 2.
        for (int j = 2; j <= settings.headCount; ++j)
            for (int i = 1; i < j; ++i)
                if (equal(i, j))
                    job_.head(j).equalStripe = uint8_t(i);
    }
    for (int h = 1; h <= settings.headCount; ++h) {
        const int e = job_.head(h).equalStripe;
        emit equalStripLabelChanged(h, e > 0 ? QString(QChar(u'A' + e - 1)) : QString());
    }
}

int ReferenceScan::Test()
{
    // A running scan makes the test refuse with MessageBusy. Pressing Test while testing ends the
    // test.
    if (scanning())
        return MessageBusy;
    if (testing()) {
        EndTest();
        return 0;
    }
    bool anyStrip = false;
    // A test needs a repeat length and a strip, chosen or scanned, on at least one counted head.
    for (int h = 1; h <= settings.headCount; ++h)
        if (job_.head(h).strip != 0 || runs_[h - 1].scannedStrip != 0)
            anyStrip = true;
    if (!anyStrip)
        return MessageNoStrip;
    if (repeatLength <= 0)
        return MessageNoLength;
    modes_.StripScanActive = true;
    step_ = 0;
    for (int h = 1; h <= HeadPositions; ++h) {
        runs_[h - 1].okMark = false;
        emit okMarkChanged(h, false);
    }
    emit testEnabledChanged(false);
    setSupervision(true);
    heads_.openLink();
    emit testStateChanged(true);
    testStart_ = clock_.tick();
    testBegun_ = testStart_;
    // Setting testArmed_ to false lets the first arming reset testBegun_ in armTrigger.
    testArmed_ = false;
    for (int h = 1; h <= HeadPositions; ++h) {
        HeadRun &r = runs_[h - 1];
        r.testSeen = false;
        // A chosen strip is tested in preference to the scanned one.
        r.testStrip = job_.head(h).strip != 0 ? job_.head(h).strip : r.scannedStrip;
        r.countdown = TriggerCountAt(r.testStrip);
    }
    setArming(true);
    return 0;
}

void ReferenceScan::StripScanReading(int head, int patch)
{
    if (!testing() || head < 1 || head > HeadPositions || patch < 1 || patch > PatchSlots)
        return;
    HeadRun &r = runs_[head - 1];
    ++r.readings[patch - 1];
    r.testSeen = true;
    // The ok mark appears once every field has been read at least once since the last arming. A
    // head switched off on the console never gets an ok mark.
    if (!r.okMark && !heads_.disabledOnConsole(head) && fieldsCovered(head, r.testStrip, 1)) {
        r.okMark = true;
        emit okMarkChanged(head, true);
    }
    // The test ends as soon as every counted head has its ok mark or is switched off on the
    // console.
    for (int h = 1; h <= settings.headCount; ++h)
        if (!runs_[h - 1].okMark && !heads_.disabledOnConsole(h))
            return;
    EndTest();
}

void ReferenceScan::EndTest()
{
    if (!testing())
        return;
    // Only a running test is stopped. The test button is disabled while the heads and timers stop,
    // and enabled again afterwards.
    emit testEnabledChanged(false);
    for (int h = 1; h <= settings.headCount; ++h)
        heads_.stop(h);
    StopTimers();
    modes_.StripScanActive = false;
    emit testStateChanged(false);
    emit testEnabledChanged(true);
}

} // namespace tintor
