// The trend and spectrum charts without a screen: the range rules, the background band, the
// points drawn per pixel column, and the chart as the evaluation of readings feeds it.
#include "TrendCharts.h"

#include "ChartRules.h"
#include "ColourPanels.h"
#include "ConsoleTestSupport.h"
#include "HistoryWindow.h"
#include "tests/evaluation/EvaluationFixture.h"

#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>

using namespace tintor;
using namespace tintor::test;

namespace
{

// Densities are in hundredths. The online band is reference ± 2 × tolerance, here 100..140. A
// reading on or beyond it widens the range to reading distance + tolerance on both sides; for 150
// that is 30 + 10 = 40, giving 80..160. The third value counts down readings before the range may
// return.
TEST(ChartRulesTest, ReadingsAdaptTheRange)
{
    // Reference 120, alarm tolerance 10, rescale count 5.
    const struct {
        const char *what;
        DensityRange before;
        int reading;
        DensityRange after;
        bool changed;
    } cases[] = {
        { "far outside widens at once", { 100, 140, 5 }, 150, { 80, 160, 5 }, true },
        { "below widens as far", { 100, 140, 5 }, 85, { 75, 165, 5 }, true },
        { "on the wide band's edge widens again", { 80, 160, 3 }, 160, { 70, 170, 5 }, true },
        { "outside but within a wide range counts down", { 70, 170, 3 }, 150, { 70, 170, 2 }, false },
        { "counted out outside widens again", { 70, 170, 0 }, 150, { 80, 160, 5 }, true },
        { "inside a wide range counts down", { 80, 160, 3 }, 110, { 80, 160, 2 }, false },
        { "inside with the countdown run out returns", { 80, 160, 1 }, 110, { 100, 140, 5 }, true },
        { "inside the online range stays", { 100, 140, 2 }, 139, { 100, 140, 2 }, false },
        { "a never-set range takes the band at once", { 0, 0, 0 }, 121, { 100, 140, 5 }, true },
        { "exactly on twice the tolerance is outside", { 100, 140, 5 }, 140, { 90, 150, 5 }, true },
    };
    for (const auto &c : cases) {
        DensityRange range = c.before;
        // AdaptRange returns true only when the limits change; a countdown step alone returns
        // false.
        EXPECT_EQ(AdaptRange(range, c.reading, 120, 10, 5), c.changed) << c.what;
        EXPECT_EQ(range, c.after) << c.what;
    }
}

TEST(ChartRulesTest, WideningReturnsAfterTheCountdown)
{
    // The widening to 80..160 resets the countdown to 5. The four inside readings 101 to 104 count
    // it down to 1 and keep the lower limit at 80.
    DensityRange range { 100, 140, 5 };
    AdaptRange(range, 150, 120, 10, 5);
    EXPECT_EQ(range, (DensityRange { 80, 160, 5 }));
    for (int i = 0; i < 4; ++i) {
        AdaptRange(range, 101 + i, 120, 10, 5);
        EXPECT_EQ(range.lower, 80) << i;
    }
    // With the countdown at 1, an inside reading returns the range to the online band and resets
    // the count to 5.
    EXPECT_TRUE(AdaptRange(range, 139, 120, 10, 5));
    EXPECT_EQ(range, (DensityRange { 100, 140, 5 }));
}

TEST(ChartRulesTest, AxisLimitsAndButtons)
{
    const struct {
        int r, a;
        float minimum, maximum;
    } online[] = { { 300, 40, 2.20f, 3.50f }, { 20, 15, 0.0f, 0.50f }, { 120, 10, 1.00f, 1.40f } };
    for (const auto &c : online) {
        // ChartLimits takes the upper limit first, then the lower.
        const AxisLimits axis = ChartLimits(c.r + 2 * c.a, c.r - 2 * c.a);
        EXPECT_FLOAT_EQ(axis.minimum, c.minimum) << c.r;
        EXPECT_FLOAT_EQ(axis.maximum, c.maximum) << c.r;
    }

    // Narrow and widen around reference c with tolerance 10.
    const struct {
        const char *what;
        bool widen;
        int c;
        AxisLimits axis;
        bool done;
        int upper, lower;
    } buttons[] = {
        { "narrow takes 0.10 off both ends", false, 120, { 0.80f, 1.60f }, true, 150, 90 },
        { "narrow down to 2a + 10 either side", false, 120, { 0.90f, 1.50f }, true, 140, 100 },
        { "narrow stops below 2a + 10", false, 120, { 1.00f, 1.40f }, false, 0, 0 },
        { "widen adds 0.10 to both ends", true, 120, { 1.00f, 1.40f }, true, 150, 90 },
        { "widen reaches 0", true, 120, { 0.10f, 2.30f }, true, 240, 0 },
        { "widen stops below 0", true, 120, { 0.10f, 2.40f }, false, 0, 0 },
        { "widen reaches 3.50", true, 280, { 2.20f, 3.40f }, true, 350, 210 },
        { "widen stops above 3.50", true, 300, { 2.20f, 3.50f }, false, 0, 0 },
    };
    // Every accepted result is symmetric about c. Narrowing 0.80..1.60, which lies 40 either side
    // of 120, gives 150/90, and 0.90..1.50 gives 140/100. From 1.00..1.40, only 20 either side,
    // narrowing is refused. Widening 0.10..2.40 around 120 would push the lower end below 0, and
    // widening 2.20..3.50 around 300 would push the upper end above 350, so both are refused.
    for (const auto &b : buttons) {
        int upper = 0, lower = 0;
        const bool done = b.widen ? WidenRange(b.axis, b.c, 10, upper, lower)
                                  : NarrowRange(b.axis, b.c, 10, upper, lower);
        EXPECT_EQ(done, b.done) << b.what;
        // Upper and lower are compared only when the button took effect; a refused press leaves
        // them as they were.
        if (b.done) {
            EXPECT_EQ(upper, b.upper) << b.what;
            EXPECT_EQ(lower, b.lower) << b.what;
        }
    }
}

TEST(ChartRulesTest, TheBackgroundBand)
{
    const struct {
        const char *what;
        AxisLimits axis;
        int reference, tolerance;
        ChartBackground band;
    } cases[] = {
        { "band of the tolerance around the reference", { 1.0f, 1.4f }, 120, 10, { true, 50, 100, 100 } },
        { "an axis narrower than twice the tolerance fills the chart", { 1.0f, 1.2f }, 110, 20,
            { true, 0, 200, 100 } },
        { "no tolerance draws nothing", { 1.0f, 1.4f }, 120, 0, {} },
        { "an empty axis draws nothing", { 1.2f, 1.2f }, 120, 10, {} },
    };
    // The band has four values. The tolerance band 110..130 on a 100..140 axis, drawn 200 pixels
    // high, starts 50 pixels down and is 100 pixels high. When the band exceeds the axis it is
    // clamped to the full 200 pixels. A zero tolerance or an empty axis gives the default, undrawn
    // band.
    for (const auto &c : cases)
        EXPECT_EQ(BackgroundFor(c.axis, c.reference, c.tolerance), c.band) << c.what;
    const QImage image = BackgroundImage(BackgroundFor({ 1.0f, 1.4f }, 120, 10));
    EXPECT_EQ(image.size(), QSize(100, 200));
    EXPECT_EQ(image.pixelColor(50, 10), QColor(238, 238, 238));
    EXPECT_EQ(image.pixelColor(50, 60), QColor(219, 219, 219));
    EXPECT_EQ(image.pixelColor(50, 100), QColor(0, 255, 0));
}

// A history with one reading a second whose density runs 1.00, 1.01, ... 1.99, 1.00, ...
DensityHistory sawtooth(int readings)
{
    DensityHistory h;
    for (int i = 0; i < readings; ++i)
        h.append(static_cast<uint32_t>(i * 1000), i * 0.5, 100 + i % 100);
    return h;
}

TEST(ChartRulesTest, AtMostAMinimumAndMaximumPerColumn)
{
    const DensityHistory h = sawtooth(100000);
    QList<QPointF> points;
    const struct {
        const char *what;
        bool byDistance;
        double from, to;
        int columns;
        // 100000 readings, so the first two cases span 99999 seconds and the third spans 49999.5
        // of distance. Each column keeps at most its minimum and maximum, plus at most two more
        // points.
        qsizetype most;
    } cases[] = {
        { "the whole run over 800 columns", false, 0, 99999000, 800, 2 * 800 + 2 },
        { "the last 200 readings fit as they are", false, 99800000, 99999000, 800, 201 },
        { "by distance", true, 0, 49999.5, 400, 2 * 400 + 2 },
    };
    for (const auto &c : cases) {
        TrendPoints(h, c.byDistance, 0, c.from, c.to, c.columns, points);
        ASSERT_FALSE(points.isEmpty()) << c.what;
        EXPECT_LE(points.size(), c.most) << c.what;
        // The lower bound makes sure the reduction does not drop too much: at least 200 points, or
        // 199 in the 200-reading window.
        EXPECT_GE(points.size(), std::min<qsizetype>(c.most - 2, 200)) << c.what;
        // every column keeps the lowest and the highest density, points in reading order
        double low = 10, high = 0;
        for (qsizetype i = 0; i < points.size(); ++i) {
            low = std::min(low, points[i].y());
            high = std::max(high, points[i].y());
            if (i > 0) {
                EXPECT_LE(points[i - 1].x(), points[i].x()) << c.what;
            }
        }
        // The sawtooth passes through 1.00 and 1.99 inside every column's span, so keeping each
        // column's extremes must keep both values.
        EXPECT_DOUBLE_EQ(low, 1.00) << c.what;
        EXPECT_DOUBLE_EQ(high, 1.99) << c.what;
    }
    // A window beyond the readings draws nothing but the last one.
    TrendPoints(h, false, 0, 2e8, 3e8, 800, points);
    EXPECT_EQ(points.size(), 1);
}

// The chart on a real evaluation: readings of field 5 of head 1 (reference 120, alarm 10, panel 1).
struct ChartRig {
    EvaluationRig rig;
    ConsoleRunState state;
    ConsoleDisplay display;
    ColourPanels panels { rig.job, state, display, rig.texts };
    TrendCharts charts { ChartPeers { rig.job, rig.evaluation, panels, state, display, rig.texts } };
    bool storedReflection = false;

    ChartRig()
    {
        rig.texts.setMessage(24, QStringLiteral("Field"));
        rig.texts.setMessage(70, QStringLiteral("Density"));
        rig.texts.setMessage(71, QStringLiteral("Reflectance"));
        // Registering the charts with the evaluation lets each AddReading reach an open chart, as
        // seriesChanged shows below.
        rig.evaluation.setCharts(&charts);
        rig.model.counters.repeatLength = 10000; // a metre a repeat
        rig.placeField(1, 5, 1, 120, 5, 10);
        rig.job.field(1, 5).colour = 0x0000FF; // red
        state.jobName = QStringLiteral("Job");
        rig.evaluation.prepareRun();
        // These three buttons are hidden while a chart is open and shown again on Cancel, so they
        // start visible.
        for (ConsoleControl c :
            { ConsoleControl::btnStop, ConsoleControl::btnColorSetup, ConsoleControl::btnStripe })
            display.show(c);
        // The store records the flag, so the spectrum test can check that the switch to
        // reflectance was passed on.
        charts.setReflectionStore([this](bool on) { storedReflection = on; });
    }
    void read(double density, int counter = 1)
    {
        // Readings are spaced one second apart on the rig's clock, with the web position as the
        // distance counter.
        rig.clock.advance(1000);
        rig.model.counters.webPosition = counter;
        rig.evaluation.AddReading(rig.reading(1, 5, density, counter));
    }
    void open()
    {
        panels.selectField(1, 5);
        // ShowTrendChart takes the field first, then the head, as the title "Field 5 - Head 1"
        // shows.
        charts.ShowTrendChart(5, 1);
    }
};

TEST(TrendChartsTest, AFieldNeverMeasuredOpensNothing)
{
    // Without a reading in the history, opening is refused and the console keeps its buttons.
    ChartRig c;
    c.open();
    EXPECT_FALSE(c.charts.isOpen());
    EXPECT_TRUE(c.display.isVisible(ConsoleControl::btnStop));
}

TEST(TrendChartsTest, OpenFollowsReadingsAndClosesAsItWas)
{
    ChartRig c;
    c.read(120);
    c.open();
    ASSERT_TRUE(c.charts.isOpen());
    EXPECT_TRUE(c.charts.online());
    EXPECT_TRUE(c.charts.buttonsShown());
    EXPECT_EQ(c.charts.title(), QStringLiteral("Field 5 - Head 1"));
    // Colours are stored with red in the low byte, so 0x0000FF shows as RGB 255, 0, 0, and the
    // label on it is black.
    EXPECT_EQ(c.charts.backgroundColour(), QColor(255, 0, 0));
    EXPECT_EQ(c.charts.labelColour(), QColor(Qt::black));
    EXPECT_EQ(c.charts.lastDensityText(), QStringLiteral("1.20"));
    for (ConsoleControl ctl :
        { ConsoleControl::btnStop, ConsoleControl::btnColorSetup, ConsoleControl::btnStripe })
        EXPECT_FALSE(c.display.isVisible(ctl));
    // opened on the alarm band, with the tolerance as the step of the left axis
    EXPECT_FLOAT_EQ(c.charts.yAxis().minimum, 1.00f);
    EXPECT_FLOAT_EQ(c.charts.yAxis().maximum, 1.40f);
    EXPECT_DOUBLE_EQ(c.charts.yStep(), 0.10);

    // a new reading reaches the open chart: last density, bottom axis and points
    QSignalSpy series(&c.charts, &TrendCharts::seriesChanged);
    c.read(150, 2);
    EXPECT_EQ(series.count(), 1);
    const DensityHistory &h = c.rig.evaluation.history(5, 1);
    EXPECT_EQ(c.charts.lastDensityText(), QLocale().toString(h.last(), 'f', 2));
    // The bottom axis is absolute: the run start plus the last reading's offset in milliseconds.
    EXPECT_DOUBLE_EQ(c.charts.xMaximum(), c.rig.evaluation.runStartMsecs() + h.at(h.size() - 1).msecs);
    QList<QPointF> points;
    c.charts.visiblePoints(800, points);
    EXPECT_EQ(points.size(), 2);
    // the smoothed reading lies outside twice the tolerance: the range widened at once
    EXPECT_LT(c.charts.yAxis().minimum, 1.00f);

    c.charts.btnCancelClick();
    EXPECT_FALSE(c.charts.isOpen());
    for (ConsoleControl ctl :
        { ConsoleControl::btnStop, ConsoleControl::btnColorSetup, ConsoleControl::btnStripe })
        EXPECT_TRUE(c.display.isVisible(ctl));
    // Closing restores the same three buttons and leaves btnClose hidden.
    EXPECT_FALSE(c.display.isVisible(ConsoleControl::btnClose));
}

TEST(TrendChartsTest, LookingBackStopsFollowingUntilOnline)
{
    ChartRig c;
    for (int i = 1; i <= 30; ++i)
        c.read(120, i);
    c.open();
    const double newest = c.charts.xMaximum();
    // A step left leaves online mode and moves the window back from the newest reading.
    c.charts.btnLeftClick();
    EXPECT_FALSE(c.charts.online());
    EXPECT_LT(c.charts.xMaximum(), newest);
    const double lookedBack = c.charts.xMaximum();
    c.read(120, 31);
    // While offline, a new reading is added to the history but the window does not follow it.
    EXPECT_DOUBLE_EQ(c.charts.xMaximum(), lookedBack);
    c.charts.btnOnlineClick();
    EXPECT_TRUE(c.charts.online());
    // Online jumps to the newest reading, which is now reading 31, past the previous newest.
    EXPECT_GT(c.charts.xMaximum(), newest);
}

TEST(TrendChartsTest, ByDistanceRightStopsAtTheLastDistance)
{
    ChartRig c;
    for (int i = 1; i <= 20; ++i)
        c.read(120, i * 10);
    c.open();
    c.charts.btnDistClick();
    ASSERT_TRUE(c.charts.distanceMode());
    double first = 0, last = 0;
    ASSERT_TRUE(c.charts.seriesExtent(true, first, last));
    EXPECT_DOUBLE_EQ(c.charts.xMaximum(), last);
    int moves = 0;
    for (int i = 0; i < 20; ++i) {
        const double before = c.charts.xMaximum();
        c.charts.btnRightClick();
        moves += c.charts.xMaximum() > before;
    }
    // The first step right passes the last distance; after that every press leaves xMaximum
    // unchanged.
    EXPECT_EQ(moves, 1); // once past the last distance it stays
    EXPECT_GT(c.charts.xMaximum(), last);
}

TEST(TrendChartsTest, TheSpectrumInDensityAndReflectance)
{
    ChartRig c;
    c.read(120);
    c.open();
    // The reference spectrum point is added after opening, and the next reading brings it into the
    // chart.
    c.rig.job.field(1, 5).spectrum.addPoint(400, 0.5);
    c.read(120);
    const TrendCharts::Spectrum &s = c.charts.spectrum();
    ASSERT_EQ(s.current.size(), SpectralPoints);
    EXPECT_DOUBLE_EQ(s.current[3].y(), 1.2);
    EXPECT_TRUE(s.filterShown);
    // In density, the filter line is vertical at 430 and runs from 0 up to the reading's density
    // of 1.20. The y axis reaches 3.
    EXPECT_EQ(s.filterLine, (QList<QPointF> { { 430, 0 }, { 430, 1.2 } }));
    EXPECT_DOUBLE_EQ(s.yMaximum, 3);
    EXPECT_EQ(s.reference.size(), 1);

    // Switching to reflectance stores the choice and sets it on the run state. The y axis then
    // tops out at 1.2.
    c.charts.ChartSpecClick();
    EXPECT_TRUE(c.storedReflection);
    EXPECT_TRUE(c.state.reflectanceDisplay);
    EXPECT_DOUBLE_EQ(s.yMaximum, 1.2);
    EXPECT_EQ(s.hint, QStringLiteral("Reflectance"));
    c.read(120);
    // Reflectance is 10 to the power of minus the density, for the current reading (1.20) and for
    // the reference point (0.50) alike. The filter line is hidden in this display.
    EXPECT_NEAR(s.current[3].y(), std::pow(10.0, -1.2), 1e-9);
    for (const QPointF &p : s.current)
        EXPECT_LE(p.y(), 1.2);
    EXPECT_FALSE(s.filterShown);
    EXPECT_NEAR(s.reference[0].y(), std::pow(10.0, -0.5), 1e-9);
}

TEST(TrendChartsTest, RunClosesTheChartAndForgetsTheRanges)
{
    ChartRig c;
    c.read(200);
    c.open();
    c.read(200);
    // Readings kept an adapted range per field and head; preparing a run closes the chart and
    // resets it to the default range.
    EXPECT_NE(c.charts.range(5, 1), DensityRange {});
    c.charts.prepareRun();
    EXPECT_FALSE(c.charts.isOpen());
    EXPECT_EQ(c.charts.range(5, 1), DensityRange {});
}

// The history window on 30 readings a second and a metre apart (the chart's window 10 readings).
struct HistoryRig : ChartRig {
    // A clock of its own drives the manual timer, so slide can advance by exactly one update
    // interval and fire the update.
    SchedulingClock clock;
    ManualTimer timer { clock };
    HistoryWindow window { charts, timer };

    explicit HistoryRig(int readings = 30, bool byDistance = false, bool inch = false)
    {
        ChartSettings settings;
        settings.window = 10;
        settings.inch = inch;
        charts.setSettings(settings);
        for (int i = 1; i <= readings; ++i)
            read(120, i);
        open();
        if (byDistance)
            charts.btnDistClick();
        // After this click the chart is no longer online, as the history test asserts first.
        charts.btnTimeClick();
    }
    // The slider at p, and the 300 ms update.
    void slide(int p)
    {
        window.setPosition(p);
        clock.advance(HistoryWindow::UpdateInterval);
    }
};

TEST(HistoryWindowTest, TheSliderMovesTheChartOverTheRecordedRange)
{
    for (const bool byDistance : { false, true }) {
        HistoryRig h(30, byDistance);
        ASSERT_FALSE(h.charts.online());
        double first = 0, last = 0;
        h.charts.seriesExtent(byDistance, first, last);
        const double width = h.charts.xMaximum() - h.charts.xMinimum();
        ASSERT_TRUE(h.window.FormShow());
        EXPECT_TRUE(h.timer.isActive());
        EXPECT_EQ(h.window.position(), HistoryWindow::SliderMaximum);
        // The slider starts at its maximum. The labels show reading 30: 30 m, one metre a repeat,
        // and its wall-clock time.
        EXPECT_EQ(h.window.lDist(), QStringLiteral("30 m"));
        EXPECT_EQ(h.window.lTime(),
            QDateTime::fromMSecsSinceEpoch(
                std::llround(h.rig.evaluation.runStartMsecs() + h.rig.evaluation.history(5, 1).at(29).msecs))
                .time()
                .toString(QStringLiteral("hh:mm:ss")));
        // at 0 the first reading stands at the left edge, the window as wide as before
        h.slide(0);
        EXPECT_DOUBLE_EQ(h.charts.xMinimum(), first) << byDistance;
        EXPECT_DOUBLE_EQ(h.charts.xMaximum() - h.charts.xMinimum(), width) << byDistance;
        // at 50 the newest reading stands at the right edge
        h.slide(HistoryWindow::SliderMaximum);
        EXPECT_DOUBLE_EQ(h.charts.xMaximum(), last) << byDistance;
        EXPECT_FALSE(h.charts.online());
        // OK: closed, and the chart follows the readings again
        h.window.btnOKClick();
        // OK stops the update timer and returns the chart to following the readings.
        EXPECT_FALSE(h.timer.isActive());
        EXPECT_TRUE(h.charts.online());
    }
}

TEST(HistoryWindowTest, DistanceLabelsByUnit)
{
    const struct {
        bool inch;
        QString label;
    } cases[] = { { false, QLocale().toString(20.0, 'f', 1) + QStringLiteral(" m") },
        { true, QStringLiteral("20 ft") } };
    for (const auto &c : cases) {
        HistoryRig h(30, true, c.inch);
        ASSERT_TRUE(h.window.FormShow());
        h.slide(25); // half-way from 10 (the first metre plus the window of 9) to 30
        EXPECT_EQ(h.window.lDist(), c.label) << c.inch;
    }
}

TEST(HistoryWindowTest, OneReadingAndNoField)
{
    HistoryRig one(1);
    ASSERT_TRUE(one.window.FormShow());
    // With a single reading, every slider position still gives a window of positive width.
    for (int p : { 0, 25, 50 }) {
        one.slide(p);
        EXPECT_LT(one.charts.xMinimum(), one.charts.xMaximum()) << p;
    }

    ChartRig none;
    SchedulingClock clock;
    ManualTimer timer { clock };
    HistoryWindow window { none.charts, timer };
    // On a chart never opened, FormShow refuses and the update timer is not started.
    EXPECT_FALSE(window.FormShow());
    EXPECT_FALSE(timer.isActive());
}

} // namespace
