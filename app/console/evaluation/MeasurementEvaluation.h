#pragma once

#include "Colorimetry.h"
#include "DensityHistory.h"
#include "EngineLimits.h"
#include "EvaluationSettings.h"

#include <QLocale>
#include <array>
#include <cstdint>
#include <vector>

namespace tintor
{

class AlarmRegistry;
class LanguageTexts;
class LogScreenRows;
class MeasurementModel;
class PanelReadingView;
class PressReadingSink;
class ReadingCharts;
class ReadingClock;
class ReadingRecordCompletion;
class ReadingRunState;
class ReferenceMeasuring;
class StripeFieldSink;
struct JobRecipe;
struct PatchReading;

// Everything the evaluation of a reading reads or drives; owned by the console's composition.
struct EvaluationPeers {
    JobRecipe &job; // references, tolerances, filter codes, panel slots, equal stripes, smoothing
    AlarmRegistry &alarms;
    PanelReadingView &panels;
    ReadingRunState &runState;
    // The log screen, the charts and the stripe view: null while not present.
    LogScreenRows *log;
    ReadingCharts *charts;
    StripeFieldSink *stripes;
    PressReadingSink &press;
    ReadingRecordCompletion &record;
    ReferenceMeasuring *referenceMeasuring; // the recipe editor's; null while not present
    MeasurementModel &model; // distance of a repeat count, "Print System Connected", "Densities Only"
    const ReadingClock &clock;
    const LanguageTexts &texts;
};

// Running statistics of one field.
struct FieldStatistics {
    double mean = 0;
    double variance = 0;
    double movingMean = 0;
    double movingVariance = 0;
};

// The evaluation of every production reading: the field's filter code, its smoothed density,
// the tolerance class and the panel, trend, stripe, press and record updates it drives, the
// spectral colour difference to the reference and the running statistics. Also the building
// blocks the recipe editor's reference measuring and the replay use. User-interface thread only;
// AddReading allocates nothing beyond a history block every few thousand readings of a field.
class MeasurementEvaluation
{
public:
    static constexpr int Heads = HeadPositions;
    static constexpr int Fields = PatchSlots;
    static constexpr int Units = ColourUnits;
    static constexpr int DeltaEHistory = 20;
    static constexpr int MaxStatisticsWindow = 100000;
    // Points of a field's history held over a shift beyond the statistics window, at least.
    static constexpr int MaxSmoothingKept = 64;
    // The newest readings of a field the trend chart and the history window look back on: eight
    // hours at the fastest web speed.
    static constexpr int TrendPointsKept = 100000;

    explicit MeasurementEvaluation(const EvaluationPeers &peers);

    void setSettings(const EvaluationSettings &settings) { settings_ = settings; }
    // The stripe view and the charts, made after the evaluation (null: not present).
    void setStripes(StripeFieldSink *stripes) { peers_.stripes = stripes; }
    void setCharts(ReadingCharts *charts) { peers_.charts = charts; }
    const EvaluationSettings &settings() const { return settings_; }

    // At Run: every field's histories, statistics, deviation count and current spectrum cleared,
    // cell colours silver, the statistics window taken from the settings, the field-to-unit map
    // rebuilt, and the alarms' panel states cleared.
    void prepareRun();
    // A replayed table reached its last record: every field's density history and squared
    // deviations start again (the statistics start afresh with the next value).
    void clearHistories();
    // The field-to-unit map from the job's panel slots.
    void BuildFieldColourMap();

    // The production evaluation of one reading (the engine's consumer in production).
    void AddReading(const PatchReading &reading);
    // The simplified evaluation of a replayed reading.
    void AddReplayReading(const PatchReading &reading, int repeatCounter);

    int DetectFilter(int head, int field, const SpectralCurve &curve, const SpectralAxis &axis);
    bool IsFlatSpectrum(const SpectralCurve &curve) const;
    // Density x 100 of the curve at the code, smoothed with the field's history.
    double FieldDensity(int field, int head, const SpectralCurve &curve, int code) const;
    double SmoothDensity(int field, int head, double x) const;
    double SmoothDeltaE(int field, int head, double x) const;
    void RegisterFieldColour(int head, int field, uint32_t colour);
    void UpdateSpectralDeviation(int field, int head, const SpectralCurve &curve, const SpectralAxis &axis);
    void UpdateFieldStatistics(int field, int head);
    // The field's cell colour and current spectrum become its reference colour and spectrum.
    void StoreReferenceSpectrum(int field, int head);

    // Per field (1 to 64) and head (1 to 4).
    const DensityHistory &history(int field, int head) const { return run(field, head).history; }
    const FieldStatistics &statistics(int field, int head) const { return run(field, head).statistics; }
    int deviationCount(int field, int head) const { return run(field, head).deviationCount; }
    int deltaECount(int field, int head) const { return run(field, head).deltaECount; }
    // Oldest first.
    double deltaE(int field, int head, int i) const;
    bool hasCurrentSpectrum(int field, int head) const { return run(field, head).hasSpectrum; }
    const SpectralCurve &currentSpectrum(int field, int head) const { return run(field, head).spectrum; }
    const SpectralAxis &currentAxis(int field, int head) const { return run(field, head).axis; }
    // Squared deviations the field's moving statistics hold: at most min(values so far, window) + 1.
    qsizetype statisticsValues(int field, int head) const;
    uint32_t cellColour(int field, int head) const { return run(field, head).cellColour; }
    void setCellColour(int field, int head, uint32_t colour) { run(field, head).cellColour = colour; }
    int unitOf(int field, int head) const;
    // Local time (ms since the epoch) of the run's start; history times count from it.
    qint64 runStartMsecs() const { return runStart_; }
    // Bytes held by all histories.
    qsizetype historyBytes() const;

private:
    struct FieldRun {
        DensityHistory history;
        FieldStatistics statistics;
        std::vector<double> squares; // the newest squared deviations, at most window + 1, by count
        qint64 squareCount = 0;
        std::array<double, DeltaEHistory> deltaE {}; // ring
        int deltaEStart = 0;
        int deltaECount = 0;
        int deviationCount = 0;
        SpectralCurve spectrum {};
        SpectralAxis axis {};
        bool hasSpectrum = false;
        uint32_t cellColour = 0;
    };

    static bool valid(int field, int head)
    {
        return field >= 1 && field <= Fields && head >= 1 && head <= Heads;
    }
    FieldRun &run(int field, int head) { return runs_[static_cast<size_t>((head - 1) * Fields + field - 1)]; }
    const FieldRun &run(int field, int head) const
    {
        return runs_[static_cast<size_t>((head - 1) * Fields + field - 1)];
    }
    int smoothingDepth() const;
    // Points each field's history holds: the statistics window and the smoothing depth back, and
    // what the trend chart shows.
    qsizetype historyKeep() const;
    static void clearSquares(FieldRun &r);
    void appendSquare(FieldRun &r, double square) const;
    double deltaEAt(const FieldRun &r, int i) const;
    void appendHistory(FieldRun &r, int repeatCounter, int printedRepeats, double centi);
    QString deviationText(int deviation) const;

    EvaluationPeers peers_;
    EvaluationSettings settings_;
    std::vector<FieldRun> runs_;
    std::array<std::array<uint8_t, Fields + 1>, Heads + 1> unitOfField_ {};
    int window_ = 20;
    qint64 runStart_ = 0;
    QLocale locale_;
};

} // namespace tintor
