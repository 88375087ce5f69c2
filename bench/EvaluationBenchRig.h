/*
 * Builds a production MeasurementEvaluation and AlarmRegistry for the benchmarks, with the run
 * state, alarm lamp, log screen, panels and chart, press and reference outputs replaced by small
 * classes that only record the latest value they receive. Console owns all of these and passes its
 * earlier members to alarms and evaluation as peers, so its members must stay in their declared
 * order. The constructor configures the alarm and evaluation settings and fills the job with four
 * heads of 64 fields. It then calls prepareRun and prepares 256 readings, one per head and field.
 * reading(n) hands these out again, changing only one curve point and the repeat counter, so
 * callers can feed an endless stream of readings.
 */
#pragma once
// A production evaluation of four heads of 64 fields for the benchmarks, with every screen it
// drives replaced by a sink that keeps the last value.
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

#include <array>
#include <cmath>

namespace tintor::bench
{

// Always reports a recording run with a job loaded and no head lost. headDataArrived sets
// ticks[head] to 1; the array has five entries, so any head index from 0 to 4 fits.
class BenchRunState final : public ReadingRunState
{
public:
    bool recording() const override { return true; }
    bool simulationActive() const override { return false; }
    bool jobLoaded() const override { return true; }
    bool headLost(int) const override { return false; }
    void recoverLostHead(int) override { }
    bool anyEnabledHeadLost() const override { return false; }
    void hideLostHeadImages() override { }
    bool takeAutoStopLogged() override { return false; }
    void headDataArrived(int head) override { ticks[static_cast<size_t>(head)] = 1; }
    std::array<int, 5> ticks {};
};

// Claims a lamp is available, so alarm code goes on to switch it; only the last mask and buzzer
// state are kept.
class NoLamp final : public AlarmLampSwitch
{
public:
    bool lampAvailable() const override { return true; }
    void SetIOStatus(int, int mask) override { lastMask = mask; }
    void SetSingleIO(int, int, int state) override { buzzer = state; }
    int lastMask = 0;
    int buzzer = 0;
};

// Event rows are dropped; alarm rows keep only their text, and statistics refreshes are counted.
class LogSink final : public LogScreenRows
{
public:
    void addEventRow(const QString &) override { }
    void addAlarmRow(int, qint64, int, const QString &text) override { last = text; }
    void refreshStatistics(int, int) override { ++refreshed; }
    QString last;
    qint64 refreshed = 0;
};

// Panels that keep what they were told, as a screen keeps its captions.
class PanelStore final : public PanelReadingView
{
public:
    struct Panel {
        uint32_t colour = 0;
        PanelMark mark = PanelMark::None;
        DeviationTone tone = DeviationTone::Silver;
        QString deviation;
        int reference = 0;
    };
    std::array<Panel, 64> panels;
    // Maps panel u (1 to 16) of head h (1 to 4) to a flat index, e.g. u = 3, h = 2 gives 16 + 2 =
    // 18; values outside those ranges leave the 64 entries.
    Panel &at(int u, int h) { return panels[static_cast<size_t>((h - 1) * 16 + u - 1)]; }
    void setPanelColour(int u, int h, uint32_t colour) override { at(u, h).colour = colour; }
    void setPanelMark(int u, int h, PanelMark mark) override { at(u, h).mark = mark; }
    void setPanelDeviationTone(int u, int h, DeviationTone tone) override { at(u, h).tone = tone; }
    void setPanelDeviation(int u, int h, const QString &text) override { at(u, h).deviation = text; }
    void setPanelReference(int u, int h, int reference) override { at(u, h).reference = reference; }
};

// One object serves five output interfaces; each recording override keeps only its latest
// argument, and the spectrum and reference callbacks do nothing.
class Sinks final : public ReadingCharts,
                    public StripeFieldSink,
                    public PressReadingSink,
                    public ReadingRecordCompletion,
                    public ReferenceMeasuring
{
public:
    void readingColour(int, int, uint32_t colour) override { background = colour; }
    void AddTrendPoint(int, int, int, int density) override { trend = density; }
    void showDeltaE(int, int, double deltaE) override { dE = deltaE; }
    void ShowFieldSpectrum(int, int, const SpectralCurve &, const SpectralAxis &) override { }
    void DrawStripeField(int, int, int cls, int, int, uint32_t, uint32_t) override { lastClass = cls; }
    void SendPressRecord(int, int, int, int density, int, qint64, qint64) override { sent = density; }
    void checkSerialLink() override { }
    void CompleteMeasurement(double measured, double, int, int) override { completed = measured; }
    bool everyPatchHasSeveralReadings() const override { return false; }
    void finishReferenceMeasuring() override { }
    void countReferenceReading(int, int) override { }
    void redrawReferenceMarks(int) override { }
    uint32_t background = 0;
    int trend = 0;
    double dE = 0;
    int lastClass = 0;
    int sent = 0;
    double completed = 0;
};

// Four heads of 64 fields, 16 panels per head, references and reference spectra on every field.
struct Console {
    SystemReadingClock clock;
    BenchRunState run;
    NoLamp lamp;
    LogSink log;
    PanelStore panels;
    Sinks sinks;
    LanguageTexts texts;
    JobRecipe job;
    MeasurementModel model;
    // alarms and evaluation take references to members declared above them; members are built in
    // declaration order, so moving these lines up would hand them unconstructed objects.
    AlarmRegistry alarms { clock, run, lamp, &log, panels, texts };
    // The same sinks object fills five peer roles, some by pointer and some by reference.
    MeasurementEvaluation evaluation { EvaluationPeers {
        job, alarms, panels, run, &log, &sinks, &sinks, sinks, sinks, &sinks, model, clock, texts } };
    // One reading per head and field: 4 heads × 64 fields = 256.
    std::array<PatchReading, 256> readings {};

    Console()
    {
        AlarmSettings a;
        a.colourUnits = 16;
        a.headCount = 4;
        a.showPrealarm = true;
        a.lampOn = true;
        alarms.setSettings(a);
        alarms.loadEntries({ { 1, QStringLiteral("System"), QStringLiteral("Alarm") },
            { 2, QStringLiteral("Lost"), QStringLiteral("Alarm") },
            { 3, QStringLiteral("Pre-alarm"), QStringLiteral("Warning") },
            { 4, QStringLiteral("Alarm"), QStringLiteral("Alarm") } });
        EvaluationSettings e;
        e.headCount = 4;
        evaluation.setSettings(e);
        model.headCount = 4;
        model.pressConnected = true;
        model.densitiesOnly = true;
        job.averaging = 3;
        job.clearHeads(5, 10);
        for (int h = 1; h <= 4; ++h) {
            job.head(h).fieldCount = 64;
            // Slot u - 1 holds u, so the 16 slots of each head hold 1 to 16.
            for (int u = 1; u <= 16; ++u)
                job.head(h).panelSlots[static_cast<size_t>(u - 1)] = static_cast<uint8_t>(u);
            for (int f = 1; f <= 64; ++f) {
                JobRecipe::Field &field = job.field(h, f);
                field.reference = 120;
                field.filter = 14;
                // The reference spectrum has SpectralPoints points at 400 + 10 i, matching the
                // axis given to the readings below.
                for (int i = 0; i < SpectralPoints; ++i)
                    field.spectrum.addPoint(400 + 10 * i, 0.2 + 0.04 * std::sin(i * 0.3 + f));
            }
        }
        // Runs only after settings and the job are complete.
        evaluation.prepareRun();
        for (int k = 0; k < 256; ++k) {
            PatchReading &r = readings[static_cast<size_t>(k)];
            // k = 70 gives head 70 / 64 + 1 = 2 and patch 70 % 64 + 1 = 7.
            r.head = k / 64 + 1;
            r.patch = k % 64 + 1;
            r.displayColour = 0x3050A0;
            for (int i = 0; i < SpectralPoints; ++i) {
                r.curve[static_cast<size_t>(i)] = 200 + 40 * std::sin(i * 0.3 + r.patch);
                r.axis[static_cast<size_t>(i)] = 400 + 10 * i;
            }
        }
    }

    // Reading n: densities around the reference, now and then into the pre-alarm and the alarm.
    const PatchReading &reading(qint64 n)
    {
        PatchReading &r = readings[static_cast<size_t>(n % 256)];
        // Only element 14 changes, between 1070 and 1330; the sine advances 0.01 per pass of 256
        // readings, and + r.patch gives each field its own phase, e.g. n = 25606 is patch 7 of
        // pass 100 with 1200 + 130 sin(8) ≈ 1329.
        r.curve[14] = 1200 + 130 * std::sin(static_cast<double>(n / 256) * 0.01 + r.patch);
        // All 256 readings of one pass share a repeat counter of n / 256.
        r.repeatCounter = static_cast<int>(n / 256);
        return r;
    }
};

} // namespace tintor::bench
