/*
 * Evaluates each field reading of every head. It picks the field's filter code and reads and
 * smooths the density in hundredths. It classifies the density against the job's reference and
 * tolerances and feeds the panels, alarms, press, charts, stripe view and measurement record. One
 * FieldRun per head and field holds the density history, the running and moving statistics with
 * their ring of squared deviations, a ring of smoothed colour differences and the latest spectrum.
 * prepareRun must come before a run's readings, because it sets the statistics window that sizes
 * the histories and rings. A reading's history point is appended before UpdateFieldStatistics
 * reads it as the newest value.
 */
#include "MeasurementEvaluation.h"

#include "AlarmRegistry.h"
#include "FilterRules.h"
#include "JobRecipe.h"
#include "LanguageTexts.h"
#include "LogScreenRows.h"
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

#include <algorithm>
#include <cmath>
#include <limits>

namespace tintor
{

namespace
{
constexpr uint32_t SilverColour = 0xC0C0C0; // red, green and blue 192
constexpr int AutoPauseMessage = 121;
} // namespace

// One FieldRun per head and field, laid out head by head: field f of head h sits at (h - 1) *
// Fields + f - 1.
MeasurementEvaluation::MeasurementEvaluation(const EvaluationPeers &peers)
    : peers_(peers)
    , runs_(static_cast<size_t>(Heads * Fields))
{
    for (FieldRun &r : runs_)
        r.cellColour = SilverColour;
    runStart_ = peers_.clock.msecsSinceEpoch();
}

void MeasurementEvaluation::prepareRun()
{
    // The window must be set before setKeep below, because historyKeep is derived from it; values
    // below 1 become 1.
    window_ = std::clamp(settings_.maxDevCount, 1, MaxStatisticsWindow);
    for (FieldRun &r : runs_) {
        r.history.clear();
        r.history.setKeep(historyKeep());
        r.statistics = FieldStatistics {};
        // Squares are placed by count in a ring of window + 1, so they must be cleared whenever
        // the window may have changed.
        clearSquares(r);
        r.deltaEStart = 0;
        r.deltaECount = 0;
        r.deviationCount = 0;
        r.hasSpectrum = false;
        r.cellColour = SilverColour;
    }
    runStart_ = peers_.clock.msecsSinceEpoch();
    BuildFieldColourMap();
    peers_.alarms.prepareRun();
}

void MeasurementEvaluation::clearHistories()
{
    // The squared deviations are counted by the history's positions: they start again with it, and
    // with the history's first value the running and moving statistics start afresh as well.
    for (FieldRun &r : runs_) {
        r.history.clear();
        r.history.setKeep(historyKeep());
        clearSquares(r);
    }
}

void MeasurementEvaluation::clearSquares(FieldRun &r)
{
    r.squares.clear();
    // Gives back the ring's memory, which can reach window + 1 doubles per field.
    r.squares.shrink_to_fit();
    r.squareCount = 0;
}

qsizetype MeasurementEvaluation::statisticsValues(int field, int head) const
{
    return valid(field, head) ? static_cast<qsizetype>(run(field, head).squares.size()) : 0;
}

void MeasurementEvaluation::appendSquare(FieldRun &r, double square) const
{
    // Kept by count in a ring of window + 1 places that grows with its values up to that size.
    const auto ring = static_cast<qint64>(window_) + 1;
    const auto place = static_cast<size_t>(r.squareCount % ring);
    if (place == r.squares.size())
        r.squares.push_back(square);
    else
        r.squares[place] = square;
    ++r.squareCount;
}

void MeasurementEvaluation::BuildFieldColourMap()
{
    // Zero means no unit; row 0 and column 0 stay unused so head and field index directly.
    for (auto &fields : unitOfField_)
        fields.fill(0);
    for (int h = 1; h <= Heads; ++h) {
        const auto &panelSlots = peers_.job.head(h).panelSlots;
        for (int u = 1; u <= Units; ++u) {
            const int f = panelSlots[static_cast<size_t>(u - 1)];
            // Slot values outside 1 to Fields are skipped; if two units of a head name the same
            // field, the later unit wins.
            if (f >= 1 && f <= Fields)
                unitOfField_[static_cast<size_t>(h)][static_cast<size_t>(f)] = static_cast<uint8_t>(u);
        }
    }
}

int MeasurementEvaluation::unitOf(int field, int head) const
{
    if (!valid(field, head))
        return 0;
    return unitOfField_[static_cast<size_t>(head)][static_cast<size_t>(field)];
}

qsizetype MeasurementEvaluation::historyKeep() const
{
    // The moving statistics read the point a window back, the smoothing a depth back.
    return std::max<qsizetype>(
        static_cast<qsizetype>(window_) + 2 + std::max(smoothingDepth(), MaxSmoothingKept), TrendPointsKept);
}

int MeasurementEvaluation::smoothingDepth() const
{
    const int depth = peers_.job.averaging;
    // An averaging of zero or less falls back to the three-point rule in SmoothDensity.
    return depth <= 0 ? 3 : depth;
}

bool MeasurementEvaluation::IsFlatSpectrum(const SpectralCurve &curve) const
{
    return tintor::IsFlatSpectrum(curve, settings_.checkBlack);
}

int MeasurementEvaluation::DetectFilter(int head, int field, const SpectralCurve &curve, const SpectralAxis &)
{
    if (!valid(field, head))
        return 0;
    JobRecipe::Field &recipe = peers_.job.field(head, field);
    // A stored valid code is kept as it is, so detection runs only until a code has been stored.
    if (ValidFilterCode(recipe.filter))
        return recipe.filter;

    const int c = FilterCandidate(curve, peers_.job.cmyk);
    // With cmyk the candidate is stored at once; without it nothing is stored on a field's first
    // reading, so the candidate is worked out again next time.
    if (peers_.job.cmyk)
        recipe.filter = static_cast<uint8_t>(c);
    if (!run(field, head).history.empty() && c != 0)
        recipe.filter = static_cast<uint8_t>(IsFlatSpectrum(curve) ? BlackFilter : c);
    const int equal = peers_.job.head(head).equalStripe;
    // A head that follows this one as an equal stripe gets the candidate for the same field.
    if (equal >= 1 && equal <= Heads && equal != head)
        peers_.job.field(equal, field).filter = static_cast<uint8_t>(c);
    return c;
}

double MeasurementEvaluation::FieldDensity(int field, int head, const SpectralCurve &curve, int code) const
{
    double v = 0;
    if (code == BlackFilter)
        v = VisualDensity(curve);
    else if (code >= 0 && code < SpectralPoints)
        v = curve[static_cast<size_t>(code)];
    // The curve holds densities x 1000, so dividing by 10 gives hundredths: a point of 1450
    // (density 1.45) becomes 145 before smoothing.
    return SmoothDensity(field, head, v / 10);
}

double MeasurementEvaluation::SmoothDensity(int field, int head, double x) const
{
    if (!valid(field, head))
        return x;
    const DensityHistory &h = run(field, head).history;
    const qsizetype n = h.size();
    // Fewer than three history points leave the value unsmoothed.
    if (n < 3)
        return x;
    // Worked in hundredths: the same averages as in density units, but a steady whole density
    // stays whole instead of losing a hundredth to the cut that follows.
    const int depth = smoothingDepth();
    if (depth == 3) {
        const double last = h.centi(n - 1);
        const double before = h.centi(n - 2);
        // The nearer of the last two points is averaged with the new value. Example: x 120, last
        // 118, before 125 picks 118 and gives 119. On a tie the last point is taken.
        const double p = std::abs(x - last) <= std::abs(x - before) ? last : before;
        return (x + p) / 2;
    }
    // The new value counts twice. With depth 4 and ten points, k is 4 and the result is (2x + the
    // three newest points) / 5.
    const qsizetype k = std::min<qsizetype>({ depth, n, h.kept() });
    double sum = 2 * x;
    for (qsizetype i = 1; i < k; ++i)
        sum += h.centi(n - i);
    return sum / static_cast<double>(k + 1);
}

double MeasurementEvaluation::deltaEAt(const FieldRun &r, int i) const
{
    // deltaEStart is the oldest entry's place, so i counts from the oldest.
    return r.deltaE[static_cast<size_t>((r.deltaEStart + i) % DeltaEHistory)];
}

double MeasurementEvaluation::deltaE(int field, int head, int i) const
{
    if (!valid(field, head))
        return 0;
    const FieldRun &r = run(field, head);
    if (i < 0 || i >= r.deltaECount)
        return 0;
    return deltaEAt(r, i);
}

double MeasurementEvaluation::SmoothDeltaE(int field, int head, double x) const
{
    if (!valid(field, head))
        return x;
    const FieldRun &r = run(field, head);
    const int n = r.deltaECount;
    if (n < 3)
        return x;
    const double last = deltaEAt(r, n - 1);
    const double before = deltaEAt(r, n - 2);
    // On a tie the last difference is taken, as in SmoothDensity.
    const double p = std::abs(x - last) > std::abs(x - before) ? before : last;
    return (x + p) / 2;
}

void MeasurementEvaluation::RegisterFieldColour(int head, int field, uint32_t colour)
{
    // Heads beyond the configured head count are refused, unlike the valid() check used elsewhere.
    if (head < 1 || head > std::min(settings_.headCount, Heads) || field < 1 || field > Fields)
        return;
    ReferenceMeasuring *measuring = peers_.referenceMeasuring;
    // When every patch already has several readings, the scan is finished before this reading is
    // counted.
    if (measuring && measuring->everyPatchHasSeveralReadings())
        measuring->finishReferenceMeasuring();
    JobRecipe::Field &recipe = peers_.job.field(head, field);
    recipe.colour = static_cast<int32_t>(colour);
    run(field, head).cellColour = colour;
    // A field with no solid field set becomes its own.
    if (recipe.solidField == 0)
        recipe.solidField = field;
    if (measuring) {
        measuring->countReferenceReading(head, field);
        measuring->redrawReferenceMarks(head);
    }
}

void MeasurementEvaluation::UpdateSpectralDeviation(
    int field, int head, const SpectralCurve &curve, const SpectralAxis &axis)
{
    if (!valid(field, head))
        return;
    FieldRun &r = run(field, head);
    r.spectrum = curve;
    r.axis = axis;
    r.hasSpectrum = true;

    const JobRecipe::SpectralReference &reference = peers_.job.field(head, field).spectrum;
    // Without a reference spectrum the current curve is still kept for StoreReferenceSpectrum, but
    // no difference is worked out.
    if (reference.pointCount <= 0)
        return;
    SpectralCurve referenceCurve {};
    // Reference densities are scaled x 1000 to match the reading's curve; points beyond the
    // reference's count stay 0.
    for (int i = 0; i < std::min(reference.pointCount, SpectralPoints); ++i)
        referenceCurve[static_cast<size_t>(i)] = reference.density[static_cast<size_t>(i)] * 1000;
    const Lab measured = CurveToLab(curve);
    const Lab wanted = CurveToLab(referenceCurve);
    const double dE = DeltaE(measured.L, measured.a, measured.b, wanted.L, wanted.a, wanted.b);
    // Smoothed against the previous differences before this one is stored.
    const double d = SmoothDeltaE(field, head, dE);
    if (r.deltaECount < DeltaEHistory) {
        r.deltaE[static_cast<size_t>((r.deltaEStart + r.deltaECount) % DeltaEHistory)] = d;
        ++r.deltaECount;
    } else {
        // When full, the oldest entry is overwritten and the start moves on: with 20 held and
        // start 0, the value goes to place 0 and deltaE(0) then reads place 1.
        r.deltaE[static_cast<size_t>(r.deltaEStart)] = d;
        r.deltaEStart = (r.deltaEStart + 1) % DeltaEHistory;
    }
    if (peers_.charts)
        peers_.charts->showDeltaE(field, head, d);
}

void MeasurementEvaluation::StoreReferenceSpectrum(int field, int head)
{
    if (!valid(field, head))
        return;
    FieldRun &r = run(field, head);
    JobRecipe::Field &recipe = peers_.job.field(head, field);
    recipe.colour = static_cast<int32_t>(r.cellColour);
    // The colour is stored even when no spectrum has been read since the run started.
    if (!r.hasSpectrum)
        return;
    recipe.spectrum.clear();
    for (int i = 0; i < SpectralPoints; ++i)
        recipe.spectrum.addPoint(r.axis[static_cast<size_t>(i)], r.spectrum[static_cast<size_t>(i)] / 1000);
}

void MeasurementEvaluation::appendHistory(FieldRun &r, int repeatCounter, int printedRepeats, double centi)
{
    const qint64 since = peers_.clock.msecsSinceEpoch() - runStart_;
    const auto msecs
        = static_cast<uint32_t>(std::clamp<qint64>(since, 0, std::numeric_limits<uint32_t>::max()));
    // The highest repeat count is raised by every frame of every head, so it runs ahead of the web
    // by the number of patches in a repeat; the distance kept with the reading is that of the
    // repeats actually printed, the same the console's distance label shows.
    peers_.model.RepeatsToDistance(repeatCounter);
    r.history.append(msecs, peers_.model.DistanceOfRepeats(printedRepeats), centi);
}

void MeasurementEvaluation::UpdateFieldStatistics(int field, int head)
{
    if (!valid(field, head))
        return;
    FieldRun &r = run(field, head);
    FieldStatistics &s = r.statistics;
    const DensityHistory &h = r.history;
    const qsizetype n = h.size();
    const qsizetype window = window_;
    const qsizetype ring = window + 1;
    // An empty history resets all four values.
    if (n < 1) {
        s = FieldStatistics {};
    } else {
        const double y = h.last();
        const double count = static_cast<double>(n);
        // Incremental mean over all n points; the variance then uses the already updated mean.
        s.mean = ((count - 1) * s.mean + y) / count;
        s.variance = ((count - 1) * s.variance + (y - s.mean) * (y - s.mean)) / count;
        if (n > window) {
            // Once more than window points exist, the moving mean swaps the point a window back
            // for the newest one. This is why historyKeep holds window + 2 points.
            s.movingMean += (y - h.density(n - window - 1)) / static_cast<double>(window);
            const double square = (y - s.movingMean) * (y - s.movingMean);
            appendSquare(r, square);
            // the squared deviation that leaves the window, kept as long as the window
            const qsizetype leaving = n - window - 1;
            // The leaving square is read only while its count is still in the ring, otherwise 0.
            // Example: window 3, ring 4, n 5 gives leaving 1 and reads place 1, which count 4's
            // store at place 0 has not overwritten.
            const double old = (leaving >= r.squareCount - ring && leaving >= 0 && leaving < r.squareCount)
                ? r.squares[static_cast<size_t>(leaving % ring)]
                : 0.0;
            s.movingVariance -= old / static_cast<double>(window);
            // Clamped at zero so that rounding in the repeated subtraction cannot leave a negative
            // variance.
            s.movingVariance = std::max(square / static_cast<double>(window) + s.movingVariance, 0.0);
        } else {
            // Until the window fills, the moving values equal the running ones.
            s.movingMean = s.mean;
            const double square = (y - s.mean) * (y - s.mean);
            appendSquare(r, square);
            s.movingVariance = ((count - 1) * s.movingVariance + square) / count;
        }
    }
    if (peers_.log)
        peers_.log->refreshStatistics(field, head);
}

QString MeasurementEvaluation::deviationText(int deviation) const
{
    if (settings_.deviationInDensity)
        return locale_.toString(deviation / 100.0, 'f', 2);
    return QString::number(deviation);
}

void MeasurementEvaluation::AddReading(const PatchReading &reading)
{
    const int h = reading.head;
    const int f = reading.patch;
    // Readings of heads beyond the configured count, or of patches beyond the head's field count,
    // are dropped before any state changes.
    if (h < 1 || h > std::min(settings_.headCount, Heads) || f < 1 || f > Fields
        || f > peers_.job.head(h).fieldCount)
        return;

    ReadingRunState &state = peers_.runState;
    if (state.headLost(h)) {
        state.recoverLostHead(h);
        // The lost-head alarm is cleared only once no enabled head is lost.
        if (!state.anyEnabledHeadLost())
            peers_.alarms.ClearErr(AlarmRegistry::LostHead, 0, 0);
    }
    if (state.takeAutoStopLogged() && peers_.log)
        peers_.log->addEventRow(peers_.texts.message(AutoPauseMessage));

    state.headDataArrived(h);
    int deviation = 0;
    FieldClass cls = FieldClass::InTolerance;
    const int u = unitOf(f, h);
    FieldRun &r = run(f, h);
    const uint32_t colour = reading.displayColour;

    const int c = DetectFilter(h, f, reading.curve, reading.axis);
    // With no filter code, only the statistics update below runs.
    if (c != 0) {
        const double density = FieldDensity(f, h, reading.curve, c);
        // Truncated toward zero and clamped so that the int conversion stays in range: 145.8
        // becomes 145.
        const int d = static_cast<int>(std::clamp(std::trunc(density), -1e9, 1e9));
        JobRecipe::Field &recipe = peers_.job.field(h, f);
        const int reference = recipe.reference;

        // Only densities 0 to 299 are classified and sent to the press. Outside that range the
        // deviation stays 0 and the class stays in tolerance, but the reading still reaches the
        // history, trend, record and stripe view.
        if (d >= 0 && d <= 299) {
            deviation = d - reference;
            if (peers_.model.pressConnected) {
                if (peers_.model.densitiesOnly)
                    peers_.press.SendPressRecord(u, h, f, d, deviation, reading.repeatCounter, colour);
                peers_.press.checkSerialLink();
            }
            cls = ClassifyField(d, reference, recipe.prealarm, recipe.alarm);
            if (cls == FieldClass::Alarm)
                ++r.deviationCount;
            // Unit 0 means the field has no panel, so no panel alarm is set.
            if (u >= 1)
                peers_.alarms.applyPanelClass(u, h, cls, deviation);
        }

        // The cell colour follows the reference colour on every reading, whether the stripe view
        // draws the cell or not: Set and Auto take it as the field's reference colour.
        r.cellColour = static_cast<uint32_t>(recipe.colour);
        if (u >= 1)
            peers_.panels.setPanelColour(u, h, colour);
        if (peers_.charts)
            peers_.charts->readingColour(f, h, colour);
        AlarmRegistry::PanelSlot &slot = peers_.alarms.panel(u, h);
        if (u >= 1) {
            peers_.panels.setPanelDeviation(u, h, deviationText(deviation));
            if (slot.mark != PanelMark::None)
                peers_.panels.setPanelReference(u, h, reference);
        }
        // Appended after FieldDensity has smoothed against the earlier points, and before
        // UpdateFieldStatistics reads this point as the newest.
        appendHistory(r, reading.repeatCounter, peers_.model.counters.webPosition, d);
        if (peers_.charts)
            peers_.charts->AddTrendPoint(f, h, reading.repeatCounter, d);
        peers_.record.CompleteMeasurement(
            d, reference, cls == FieldClass::Alarm ? 1 : 0, cls == FieldClass::Prealarm ? 1 : 0);
        // The panel gets its Ok mark once, on the field's first evaluated reading without another
        // mark.
        if (u >= 1 && slot.mark == PanelMark::None) {
            slot.mark = PanelMark::Ok;
            peers_.panels.setPanelMark(u, h, PanelMark::Ok);
        }
        if (peers_.stripes)
            peers_.stripes->DrawStripeField(
                h, f, static_cast<int>(cls), d, deviation, static_cast<uint32_t>(recipe.colour), colour);
        UpdateSpectralDeviation(f, h, reading.curve, reading.axis);
        if (peers_.charts)
            peers_.charts->ShowFieldSpectrum(f, h, reading.curve, reading.axis);
    }

    UpdateFieldStatistics(f, h);
}

void MeasurementEvaluation::AddReplayReading(const PatchReading &reading, int repeatCounter)
{
    const int h = reading.head;
    const int f = reading.patch;
    if (!valid(f, h))
        return;
    const int c = DetectFilter(h, f, reading.curve, reading.axis);
    if (c == 0)
        return;
    FieldRun &r = run(f, h);
    const double d = FieldDensity(f, h, reading.curve, c);
    // Replay keeps both distances on the table's repeat counter.
    appendHistory(r, repeatCounter, repeatCounter, d);

    JobRecipe::Field &recipe = peers_.job.field(h, f);
    const qsizetype n = r.history.size();
    if (recipe.reference < 5 && n > 1 && n < 10 && r.history.last() > 0.05)
        recipe.reference = RoundHalfEven(r.history.lastCenti());
    // Counts readings at or beyond reference ± alarm: with reference 150 and alarm 10, 160 counts
    // and 159 does not.
    if (d >= recipe.reference + recipe.alarm || d <= recipe.reference - recipe.alarm)
        ++r.deviationCount;
    UpdateFieldStatistics(f, h);
}

qsizetype MeasurementEvaluation::historyBytes() const
{
    qsizetype bytes = 0;
    for (const FieldRun &r : runs_)
        bytes += r.history.memoryBytes();
    return bytes;
}

} // namespace tintor
