/*
 * Declares the recording doubles and the rig that evaluation tests build on. Each double
 * implements one console interface the evaluation or alarm registry calls and keeps what it was
 * given in public fields, so a test drives the real MeasurementEvaluation and AlarmRegistry and
 * then inspects panels, log rows, lamp calls, charts, stripes, press records and completions.
 * EvaluationRig owns one of each next to the job, model, language texts and a manual clock. Member
 * order matters because the registry and the evaluation take references to the members declared
 * before them.
 */
#pragma once

#include "AlarmLampSwitch.h"
#include "AlarmRegistry.h"
#include "JobRecipe.h"
#include "LanguageTexts.h"
#include "LogScreenRows.h"
#include "MeasurementEvaluation.h"
#include "MeasurementModel.h"
#include "PanelReadingView.h"
#include "PatchReading.h"
#include "PressReadingSink.h"
#include "ReadingCharts.h"
#include "ReadingClock.h"
#include "ReadingRecordCompletion.h"
#include "ReadingRunState.h"
#include "ReferenceMeasuring.h"
#include "StripeFieldSink.h"

#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <vector>

namespace tintor::test
{

// A clock the test moves by hand.
class ManualClock final : public ReadingClock
{
public:
    // The tick starts at 5000 and moves only through advance; msecsSinceEpoch is the fixed epoch
    // plus the tick.
    uint32_t tick() const override { return tick_; }
    qint64 msecsSinceEpoch() const override { return epoch_ + tick_; }
    void advance(uint32_t ms) { tick_ += ms; }

private:
    uint32_t tick_ = 5000;
    qint64 epoch_ = 1'780'000'000'000;
};

// The console's run state as plain flags.
class RunStateFlags final : public ReadingRunState
{
public:
    bool recordingOn = true;
    bool simulation = false;
    bool job = true;
    // Indexed by head number 1 to 4 directly; index 0 is not used.
    std::array<bool, 5> lost {};
    bool autoStopLogged = false;
    int lostImagesHidden = 0;
    std::array<int, 5> dataArrived {};
    std::vector<int> recovered;

    bool recording() const override { return recordingOn; }
    bool simulationActive() const override { return simulation; }
    bool jobLoaded() const override { return job; }
    // Heads outside 1 to 4 count as not lost.
    bool headLost(int head) const override
    {
        return head >= 1 && head <= 4 && lost[static_cast<size_t>(head)];
    }
    void recoverLostHead(int head) override
    {
        lost[static_cast<size_t>(head)] = false;
        recovered.push_back(head);
    }
    // Only heads 1 to 4 are consulted.
    bool anyEnabledHeadLost() const override { return lost[1] || lost[2] || lost[3] || lost[4]; }
    void hideLostHeadImages() override { ++lostImagesHidden; }
    // Returns the flag and clears it, so a second call gives false until a test sets it again.
    bool takeAutoStopLogged() override
    {
        const bool was = autoStopLogged;
        autoStopLogged = false;
        return was;
    }
    void headDataArrived(int head) override { ++dataArrived[static_cast<size_t>(head)]; }
};

// The lamp tower's calls in order, as text.
class LampCalls final : public AlarmLampSwitch
{
public:
    bool present = true;
    QStringList calls;
    bool lampAvailable() const override { return present; }
    void SetIOStatus(int device, int mask) override
    {
        // Recorded as text, for example "SetSingleIO(1,2,1)", so a test can compare the whole
        // sequence of lamp calls.
        calls << QStringLiteral("SetIOStatus(%1,%2)").arg(device).arg(mask);
    }
    void SetSingleIO(int device, int position, int state) override
    {
        calls << QStringLiteral("SetSingleIO(%1,%2,%3)").arg(device).arg(position).arg(state);
    }
};

class LogRows final : public LogScreenRows
{
public:
    QStringList events;
    struct Alarm {
        int row;
        int entry;
        QString text;
    };
    std::vector<Alarm> alarms;
    int statisticsRefreshed = 0;
    void addEventRow(const QString &text) override { events << text; }
    // The time argument is dropped; only the row number, entry and text are kept.
    void addAlarmRow(int rowNumber, qint64, int entry, const QString &text) override
    {
        alarms.push_back({ rowNumber, entry, text });
    }
    void refreshStatistics(int, int) override { ++statisticsRefreshed; }
};

// What one colour panel shows.
struct PanelPicture {
    uint32_t colour = 0;
    PanelMark mark = PanelMark::None;
    DeviationTone tone = DeviationTone::Silver;
    QString deviation;
    // -1 means the evaluation never set a reference on this panel.
    int reference = -1;
    // Counts every setPanelMark call, including ones that repeat the current mark.
    int markChanges = 0;
};

class PanelPictures final : public PanelReadingView
{
public:
    std::map<std::pair<int, int>, PanelPicture> panels;
    // The first access inserts a default picture, so a test can hold a reference to a panel before
    // the evaluation has touched it.
    PanelPicture &at(int unit, int head) { return panels[{ unit, head }]; }
    void setPanelColour(int u, int h, uint32_t colour) override { at(u, h).colour = colour; }
    void setPanelMark(int u, int h, PanelMark mark) override
    {
        at(u, h).mark = mark;
        ++at(u, h).markChanges;
    }
    void setPanelDeviationTone(int u, int h, DeviationTone tone) override { at(u, h).tone = tone; }
    void setPanelDeviation(int u, int h, const QString &text) override { at(u, h).deviation = text; }
    void setPanelReference(int u, int h, int reference) override { at(u, h).reference = reference; }
};

class ChartCalls final : public ReadingCharts
{
public:
    int trendPoints = 0;
    // -1 marks that no trend point or delta E has arrived yet.
    int lastTrendDensity = -1;
    double lastDeltaE = -1;
    int spectra = 0;
    uint32_t background = 0;
    void readingColour(int, int, uint32_t colour) override { background = colour; }
    void AddTrendPoint(int, int, int, int density) override
    {
        ++trendPoints;
        lastTrendDensity = density;
    }
    void showDeltaE(int, int, double deltaE) override { lastDeltaE = deltaE; }
    void ShowFieldSpectrum(int, int, const SpectralCurve &, const SpectralAxis &) override { ++spectra; }
};

class StripeCalls final : public StripeFieldSink
{
public:
    struct Call {
        int head, field, cls, density, deviation;
    };
    std::vector<Call> calls;
    // The two colour arguments are not kept.
    void DrawStripeField(
        int head, int field, int cls, int density, int deviation, uint32_t, uint32_t) override
    {
        calls.push_back({ head, field, cls, density, deviation });
    }
};

class PressCalls final : public PressReadingSink
{
public:
    struct Record {
        int ink, head, patch, density, difference;
        qint64 sheet;
    };
    std::vector<Record> records;
    int linkChecks = 0;
    // The final time argument is not kept.
    void SendPressRecord(
        int ink, int head, int patch, int density, int difference, qint64 sheet, qint64) override
    {
        records.push_back({ ink, head, patch, density, difference, sheet });
    }
    void checkSerialLink() override { ++linkChecks; }
};

class CompletionCalls final : public ReadingRecordCompletion
{
public:
    struct Completion {
        double measured, reference;
        int alarm, prealarm;
    };
    std::vector<Completion> completions;
    void CompleteMeasurement(double measured, double reference, int alarm, int prealarm) override
    {
        completions.push_back({ measured, reference, alarm, prealarm });
    }
};

class ReferenceScan final : public ReferenceMeasuring
{
public:
    bool several = false;
    int finished = 0;
    int counted = 0;
    int redrawn = 0;
    // Tests set several to choose the answer the evaluation receives.
    bool everyPatchHasSeveralReadings() const override { return several; }
    void finishReferenceMeasuring() override { ++finished; }
    void countReferenceReading(int, int) override { ++counted; }
    void redrawReferenceMarks(int) override { ++redrawn; }
};

// Language messages the console uses, in English.
void fillMessages(LanguageTexts &texts);

// A curve with the same value everywhere, then single points set.
SpectralCurve flatCurve(double value);
// Wavelengths for every spectral point, matching the indices the tests set on curves.
SpectralAxis standardAxis();

// Everything an evaluation needs, built from real objects where they can run here.
struct EvaluationRig {
    // stripeView false: the evaluation runs without a stripe view, as before one is built.
    explicit EvaluationRig(ReadingRecordCompletion *completion = nullptr, bool stripeView = true);

    ManualClock clock;
    RunStateFlags run;
    LampCalls lamp;
    LogRows log;
    PanelPictures panels;
    ChartCalls charts;
    StripeCalls stripes;
    PressCalls press;
    CompletionCalls completions;
    ReferenceScan scan;
    LanguageTexts texts;
    JobRecipe job;
    MeasurementModel model;
    // The registry and the evaluation come last because both are built from references to the
    // members above.
    AlarmRegistry alarms;
    MeasurementEvaluation evaluation;

    // Field f of head h on panel unit u with a reference and tolerances.
    void placeField(int head, int field, int unit, int reference, int prealarm, int alarm, int filter = 3);
    // A reading of field f whose density at index 3 gives d (x 100) before smoothing.
    PatchReading reading(int head, int field, double density, int counter = 1) const;
};

} // namespace tintor::test
