/*
 * Holds the state behind the trend chart and the spectrum window for one shown field at a time.
 * Readings arrive through the ReadingCharts overrides: while online they adapt that field's entry
 * in ranges_, and for the shown field they update the last-density text and move the bottom axis
 * to the newest window. Buttons change the left axis through WidenRange and NarrowRange, scroll
 * the bottom axis or switch the online and distance modes. Every change ends in one of the signals
 * the screen redraws from. Points are never copied here; the evaluation's history is read on
 * demand.
 */
#include "TrendCharts.h"

#include "ColourPanels.h"
#include "JobRecipe.h"
#include "LanguageTexts.h"
#include "MeasurementEvaluation.h"
#include "Settings.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace tintor
{

namespace
{

// A field that does not parse as an integer gives the fallback, and a parsed one is clamped.
// Example: "abc" for eMaxColBuf gives 200, "0" gives 1.
int editNumber(const Settings &settings, const char *field, int fallback, int low, int high)
{
    bool ok = false;
    const int value = settings.editFieldOrDefault(QLatin1String(field)).trimmed().toInt(&ok);
    return ok ? std::clamp(value, low, high) : fallback;
}

QString twoDecimals(double value)
{
    // Uses the locale's decimal separator, for example "1.53" or "1,53".
    return QLocale().toString(value, 'f', 2);
}

} // namespace

ChartSettings ChartSettings::fromSettings(const Settings &settings)
{
    ChartSettings s;
    s.window = editNumber(settings, "eMaxColBuf", 200, 1, 100000);
    s.rescaleCount = editNumber(settings, "eDev", 5, 1, 10000);
    s.showDeltaE = settings.showdeltaE();
    // A unit value of 1 selects feet, whole numbers in the history labels.
    s.inch = settings.unit() == 1;
    return s;
}

TrendCharts::TrendCharts(const ChartPeers &peers, QObject *parent)
    : QObject(parent)
    , peers_(peers)
{
    // Sets the spectrum's axis maximum and hint from the reflectance mode in force at start.
    spectrumAxis();
}

int TrendCharts::reference(int field, int head) const
{
    // The job takes head before field, the reverse of this class's order.
    return peers_.job.field(head, field).reference;
}

int TrendCharts::tolerance(int field, int head) const
{
    return peers_.job.field(head, field).alarm;
}

bool TrendCharts::selectedField(int &field, int &head) const
{
    const ColourPanels::Selection &s = peers_.panels.selected();
    field = s.field;
    head = s.head;
    return valid(field, head);
}

double TrendCharts::xOffset() const
{
    // The time x values are the run's start plus the ms of each reading, which places them on the
    // epoch time axis; distances need no offset.
    return distanceMode_ ? 0.0 : static_cast<double>(peers_.evaluation.runStartMsecs());
}

const DensityHistory *TrendCharts::shownHistory() const
{
    // Before any chart has been opened shownField_ is 0, which fails valid, so callers get null.
    if (!valid(shownField_, shownHead_))
        return nullptr;
    return &peers_.evaluation.history(shownField_, shownHead_);
}

bool TrendCharts::seriesExtent(bool byDistance, double &first, double &last) const
{
    const DensityHistory *h = shownHistory();
    if (!h || h->empty())
        return false;
    const double offset = byDistance ? 0.0 : static_cast<double>(peers_.evaluation.runStartMsecs());
    const DensityHistory::Point &p = h->first();
    first = byDistance ? static_cast<double>(p.distance) : offset + static_cast<double>(p.msecs);
    // The first point uses the same formula as TrendX, inlined.
    last = TrendX(*h, h->size() - 1, byDistance, offset);
    return true;
}

void TrendCharts::visiblePoints(int columns, QList<QPointF> &out) const
{
    const DensityHistory *h = shownHistory();
    if (!h) {
        out.clear();
        return;
    }
    // The visible points are chosen from the current bottom axis (xMin_, xMax_), whatever mode
    // moved it there.
    TrendPoints(*h, distanceMode_, xOffset(), xMin_, xMax_, columns, out);
}

void TrendCharts::followNewest()
{
    const DensityHistory *h = shownHistory();
    if (!h || h->empty())
        return;
    const qsizetype n = h->size();
    const qsizetype window = settings_.window;
    double first = 0, last = 0;
    seriesExtent(distanceMode_, first, last);
    // Beyond window readings the axis starts window readings from the end, but not before
    // firstKept. Example: 500 readings, window 200 gives index 300.
    if (n > window)
        first = TrendX(*h, std::max(n - window, h->firstKept()), distanceMode_, xOffset());
    // A single reading still gets an axis of some width: a second, or a metre or foot.
    if (!(last > first))
        last = first + (distanceMode_ ? 1.0 : 1000.0);
    // Otherwise the axis spans the whole history.
    xMin_ = first;
    xMax_ = last;
}

void TrendCharts::hideMainControls()
{
    ConsoleDisplay &d = peers_.display;
    // Visibility is recorded before hiding so that CloseTrendChart can put each control back as it
    // was.
    for (Hidden &h : hidden_) {
        h.wasVisible = d.isVisible(h.control);
        d.hide(h.control);
    }
}

void TrendCharts::ShowTrendChart(int field, int head, bool refreshOnly)
{
    // An invalid field or one with no readings leaves the chart exactly as it was.
    if (!valid(field, head) || peers_.evaluation.history(field, head).empty())
        return;
    const JobRecipe::Field &recipe = peers_.job.field(head, field);
    const QColor colour = ColourPanels::fromColourValue(recipe.colour);
    // Dark backgrounds get white labels. Example: RGB (100, 50, 40) sums to 190, which is at most
    // 200, so the labels are white.
    labelColour_ = colour.red() + colour.green() + colour.blue() <= 200 ? Qt::white : Qt::black;
    shownField_ = field;
    shownHead_ = head;

    const ColourPanels::Selection &s = peers_.panels.selected();
    const LanguageTexts &t = peers_.texts;
    // The title names the selected panel's unit or field, not necessarily the field and head
    // passed in.
    title_ = s.unit >= 1
        ? QStringLiteral("%1 %2 - %3 %4").arg(t.message(2)).arg(s.unit).arg(t.message(3)).arg(s.head)
        : QStringLiteral("%1 %2 - %3 %4").arg(t.message(24)).arg(s.field).arg(t.message(3)).arg(s.head);
    backgroundColour_ = colour;

    const int r = recipe.reference;
    const int a = recipe.alarm;
    DensityRange &rg = range(field, head);
    // A field whose range no reading has set yet opens on its alarm band.
    if (rg.upper <= rg.lower) {
        // Example: reference 150, alarm 10 gives half 20 and a range of 130 to 170. An alarm of 3
        // still gives half 10, so the band is never narrower than ±0.10.
        const int half = std::max(2 * a, 10);
        rg.lower = r - half;
        rg.upper = r + half;
    }
    // The range comes first because DrawChartBG computes the band from the yAxis_ that
    // SetChartRange sets.
    SetChartRange(rg.upper, rg.lower, r);
    DrawChartBG(r, a);
    lColor_ = twoDecimals(peers_.evaluation.history(field, head).last());

    // Only the first open hides the controls, so a redraw does not record them as already hidden.
    if (!open_)
        hideMainControls();
    // A redraw keeps the online or offline state; a fresh open always starts online and shows the
    // buttons.
    if (!refreshOnly)
        SetChartOnline(true);
    // This also runs on a redraw, so switching between time and distance recomputes the axis in
    // the new unit, and a scrolled view returns to the newest readings.
    followNewest();
    if (!refreshOnly) {
        open_ = true;
        // A fresh open drops the spectrum of any field shown before, until the next
        // ShowFieldSpectrum fills it.
        spectrum_.current.clear();
        spectrum_.filterLine.clear();
        spectrum_.reference.clear();
        spectrum_.filterShown = false;
        spectrum_.deltaEShown = settings_.showDeltaE;
        spectrumAxis();
        emit opened();
        emit spectrumChanged();
    }
    emit changed();
    emit lastDensityChanged();
    emit seriesChanged();
}

void TrendCharts::CloseTrendChart()
{
    if (!open_)
        return;
    open_ = false;
    buttonsShown_ = false;
    ConsoleDisplay &d = peers_.display;
    for (const Hidden &h : hidden_)
        d.show(h.control, h.wasVisible || d.isVisible(h.control));
    emit closed();
    emit changed();
}

void TrendCharts::prepareRun()
{
    CloseTrendChart();
    // Zeroed ranges have upper equal to lower, so the next ShowTrendChart opens the field on its
    // alarm band.
    ranges_.fill(DensityRange {});
}

void TrendCharts::readingColour(int field, int head, uint32_t colour)
{
    int f = 0, h = 0;
    if (!open_ || !selectedField(f, h) || f != field || h != head)
        return;
    // The low byte is red, the next green and the third blue.
    const QColor c(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
    // An unchanged colour emits nothing, which spares a repaint for each reading.
    if (c == backgroundColour_)
        return;
    backgroundColour_ = c;
    emit changed();
}

void TrendCharts::AddTrendPoint(int field, int head, int repeatCount, int density)
{
    (void)repeatCount; // the evaluation keeps the reading's distance in the history
    if (!valid(field, head))
        return;
    // Every field's range adapts while online, but only the shown field's axis and band are
    // redrawn.
    const bool isShown = shown(field, head);
    if (online_) {
        const int r = reference(field, head);
        const int a = tolerance(field, head);
        DensityRange &rg = range(field, head);
        if (AdaptRange(rg, density, r, a, settings_.rescaleCount) && isShown) {
            SetChartRange(rg.upper, rg.lower, r);
            DrawChartBG(r, a);
            if (open_)
                emit changed();
        }
    }
    if (!isShown)
        return;
    // The density is ×100; for example 153 becomes "1.53".
    lColor_ = twoDecimals(density / 100.0);
    // A closed chart keeps the text without signalling.
    if (!open_)
        return;
    emit lastDensityChanged();
    // Offline, the axis stays where it was scrolled; only the label changes.
    if (online_) {
        followNewest();
        emit seriesChanged();
    }
}

void TrendCharts::showDeltaE(int field, int head, double deltaE)
{
    int f = 0, h = 0;
    // The dE text follows the selected field rather than the shown one, and is kept while the
    // chart is closed.
    if (!selectedField(f, h) || f != field || h != head)
        return;
    spectrum_.deltaE = QStringLiteral(" dE=") + QLocale().toString(deltaE, 'f', 1);
    if (open_)
        emit spectrumChanged();
}

void TrendCharts::ShowFieldSpectrum(int field, int head, const SpectralCurve &curve, const SpectralAxis &axis)
{
    if (!open_ || !valid(field, head) || !shown(field, head))
        return;
    const bool reflectance = reflectanceMode();
    // Reflectance is 10 to the minus density; for example, density 1.0 becomes 0.1.
    const auto value = [reflectance](double d) { return reflectance ? std::pow(10.0, -d) : d; };
    spectrum_.current.resize(SpectralPoints);
    for (int i = 0; i < SpectralPoints; ++i)
        spectrum_.current[i]
            = QPointF(axis[static_cast<size_t>(i)], value(curve[static_cast<size_t>(i)] / 1000.0));
    // The reference curve of the field in the current mode; that of a field shown before goes.
    const JobRecipe::Field &recipe = peers_.job.field(head, field);
    const JobRecipe::SpectralReference &ref = recipe.spectrum;
    // The reference's point count is clamped into 0 to SpectralPoints before its arrays are read.
    spectrum_.reference.resize(std::clamp(ref.pointCount, 0, SpectralPoints));
    for (int i = 0; i < spectrum_.reference.size(); ++i) {
        const auto k = static_cast<size_t>(i);
        spectrum_.reference[i]
            = QPointF(ref.wavelength[k], reflectance ? ref.reflectance[k] : ref.density[k]);
    }
    const int code = recipe.filter;
    // The filter line appears only in density mode and for a filter code from 1 to SpectralPoints
    // − 1; 0 means none.
    spectrum_.filterShown = !reflectance && code >= 1 && code < SpectralPoints;
    spectrum_.filterLine.clear();
    if (spectrum_.filterShown) {
        const double x = axis[static_cast<size_t>(code)];
        // A vertical line at the filter's wavelength, from 0 up to the curve's value there.
        spectrum_.filterLine = { QPointF(x, 0), QPointF(x, curve[static_cast<size_t>(code)] / 1000.0) };
    }
    emit spectrumChanged();
}

void TrendCharts::SetChartRange(int upper, int lower, int reference)
{
    (void)reference;
    // yStep_ is updated only while a field is selected; otherwise the previous step stays.
    yAxis_ = ChartLimits(upper, lower);
    int f = 0, h = 0;
    if (selectedField(f, h))
        yStep_ = tolerance(f, h) / 100.0;
}

void TrendCharts::DrawChartBG(int reference, int tolerance)
{
    const ChartBackground b = BackgroundFor(yAxis_, reference, tolerance);
    // An empty axis range or a zero tolerance keeps the previous band instead of clearing it.
    if (b.drawn)
        background_ = b;
}

void TrendCharts::SetChartOnline(bool on)
{
    if (on) {
        online_ = true;
    } else {
        int f = 0, h = 0;
        // A cleared countdown lets the first in-band reading after going back online return the
        // range to the reference at once.
        if (selectedField(f, h))
            range(f, h).countdown = 0;
        online_ = false;
    }
    // The buttons stay shown from the first mode change until CloseTrendChart.
    buttonsShown_ = true;
    emit changed();
}

void TrendCharts::btnOnlineClick()
{
    // The button toggles: from online it only goes offline.
    if (online_) {
        SetChartOnline(false);
        return;
    }
    SetChartOnline(true);
    int f = 0, h = 0;
    if (selectedField(f, h)) {
        const int c = reference(f, h);
        const int a = tolerance(f, h);
        // Back online, the axis returns to reference ± twice the tolerance, for example 130 to 170
        // for 150 and 10. The stored range of the field is left as it is.
        SetChartRange(c + 2 * a, c - 2 * a, c);
        DrawChartBG(c, a);
    }
    // Back to the newest readings at once, also while the web stands.
    followNewest();
    emit changed();
    emit seriesChanged();
}

void TrendCharts::btnChartUpClick()
{
    int f = 0, h = 0, upper = 0, lower = 0;
    if (!selectedField(f, h))
        return;
    const int c = reference(f, h);
    const int a = tolerance(f, h);
    // The new range is computed from the axis currently shown; false leaves everything as it was.
    if (!WidenRange(yAxis_, c, a, upper, lower))
        return;
    SetChartRange(upper, lower, c);
    DrawChartBG(c, a);
    emit changed();
}

void TrendCharts::btnChartDownClick()
{
    int f = 0, h = 0, upper = 0, lower = 0;
    if (!selectedField(f, h))
        return;
    const int c = reference(f, h);
    const int a = tolerance(f, h);
    if (!NarrowRange(yAxis_, c, a, upper, lower))
        return;
    SetChartRange(upper, lower, c);
    DrawChartBG(c, a);
    emit changed();
}

void TrendCharts::btnLeftClick()
{
    if (online_)
        SetChartOnline(false);
    // Each click scrolls by a tenth of the shown width, for example 6 s for a 60 s window. Nothing
    // limits scrolling to the left.
    const double s = (xMax_ - xMin_) / 10;
    xMax_ -= s;
    xMin_ -= s;
    emit seriesChanged();
}

void TrendCharts::btnRightClick()
{
    if (online_)
        SetChartOnline(false);
    const double s = (xMax_ - xMin_) / 10;
    double first = 0, last = 0;
    // Scrolling right stops once the axis end has passed the last reading. Having gone offline,
    // the screen still gets changed from SetChartOnline.
    if (!seriesExtent(distanceMode_, first, last) || last < xMax_)
        return;
    xMax_ += s;
    xMin_ += s;
    emit seriesChanged();
}

void TrendCharts::btnDistClick()
{
    // The redraw recomputes the axis in the new unit and keeps the online state and the spectrum.
    distanceMode_ = !distanceMode_;
    int f = 0, h = 0;
    if (selectedField(f, h))
        ShowTrendChart(f, h, true);
    emit changed();
}

void TrendCharts::setXRange(double minimum, double maximum)
{
    xMin_ = minimum;
    xMax_ = maximum;
    emit seriesChanged();
}

void TrendCharts::spectrumAxis()
{
    const bool reflectance = reflectanceMode();
    // The axis maximum suits the mode: 1.2 for reflectance, 3 for density.
    spectrum_.yMaximum = reflectance ? 1.2 : 3.0;
    spectrum_.hint = peers_.texts.message(reflectance ? 71 : 70);
}

void TrendCharts::ChartSpecClick()
{
    const bool reflectance = !reflectanceMode();
    // The mode is shared state, so reflectanceMode and every later spectrum read the new value.
    peers_.state.reflectanceDisplay = reflectance;
    if (storeReflection_)
        storeReflection_(reflectance);
    // Curves drawn in the old mode are dropped; the next ShowFieldSpectrum fills them in the new
    // one.
    spectrum_.current.clear();
    spectrum_.filterLine.clear();
    spectrum_.reference.clear();
    spectrum_.filterShown = false;
    spectrumAxis();
    emit spectrumChanged();
}

} // namespace tintor
