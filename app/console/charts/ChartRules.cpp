/*
 * Computes the density chart's axis range, its tolerance background and its plotted trend points.
 * AdaptRange adjusts a range after a countdown or at once when a value falls outside it.
 * ChartLimits, NarrowRange and WidenRange work in hundredths against a 0 to 3.5 axis.
 * BackgroundFor turns the axis and tolerance into pixel rows, which BackgroundImage paints.
 * TrendPoints picks the visible part of a history and thins it to at most two points per pixel
 * column.
 */
#include "ChartRules.h"

#include <QColor>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tintor
{

bool AdaptRange(DensityRange &range, int d, int r, int a, int rescaleCount)
{
    // Example: r = 100 and a = 5 give the band 90 to 110.
    const int low = r - 2 * a;
    const int high = r + 2 * a;
    if (d > low && d < high) {
        if (range.lower == low)
            return false;
        if (range.countdown > 0)
            --range.countdown;
        // A value inside the band shrinks the range to the band only after the countdown runs out,
        // and then restarts the countdown.
        if (range.countdown != 0)
            return false;
        range = { low, high, rescaleCount };
        return true;
    }
    // A value on or beyond the current bounds, a band that no longer fits, or a spent countdown
    // re-centres the range on r at once. For example, d = 130 with r = 100 and a = 5 gives 65 to
    // 135.
    if (range.countdown < 1 || d <= range.lower || d >= range.upper || low < range.lower
        || range.upper < high) {
        const int m = std::abs(d - r);
        range = { r - m - a, r + m + a, rescaleCount };
        return true;
    }
    --range.countdown;
    return false;
}

AxisLimits ChartLimits(int upper, int lower)
{
    // The lower value is floored at 0 and the upper is capped at 3.5; for example, 400 becomes
    // 3.5.
    return { std::max(0.0f, static_cast<float>(lower) / 100.0f),
        std::min(3.5f, static_cast<float>(upper) / 100.0f) };
}

namespace
{

int halfRange(const AxisLimits &axis)
{
    // Example: an axis of 0.5 to 1.5 has a span of 100 hundredths and a half of 50.
    return static_cast<int>(std::lround(
               static_cast<double>(axis.maximum) * 100.0 - static_cast<double>(axis.minimum) * 100.0))
        / 2;
}

} // namespace

bool NarrowRange(const AxisLimits &axis, int c, int a, int &upper, int &lower)
{
    const int half = halfRange(axis);
    // With half 50 and c = 100 the window narrows to 60 to 140, unless half is below 2a + 10.
    if (half < 2 * a + 10)
        return false;
    upper = c + half - 10;
    lower = c - half + 10;
    return true;
}

bool WidenRange(const AxisLimits &axis, int c, int a, int &upper, int &lower)
{
    (void)a;
    const int half = halfRange(axis);
    // Widening that would leave 0 to 350 is refused.
    if (c + half + 10 > 350 || c - half - 10 < 0)
        return false;
    upper = c + half + 10;
    lower = c - half - 10;
    return true;
}

ChartBackground BackgroundFor(const AxisLimits &axis, int reference, int tolerance)
{
    const auto lo = static_cast<int>(std::lround(static_cast<double>(axis.minimum) * 100.0));
    const auto hi = static_cast<int>(std::lround(static_cast<double>(axis.maximum) * 100.0));
    ChartBackground b;
    if (lo >= hi || tolerance == 0)
        return b;
    const int span = hi - lo;
    int t = tolerance;
    // A tolerance wider than the axis is clipped to half the span.
    if (span < 2 * t)
        t = span / 2;
    const double scale = static_cast<double>(ChartBackground::Height) / span;
    b.drawn = true;
    // Pixel rows grow downward, so the band's top lies at reference + t counted up from the
    // bottom.
    b.bandTop = ChartBackground::Height - static_cast<int>(std::lround(scale * (reference + t - lo)));
    b.bandHeight = 2 * static_cast<int>(std::lround(scale * t));
    b.lineY = b.bandTop + static_cast<int>(std::lround(scale * t));
    return b;
}

QImage BackgroundImage(const ChartBackground &background)
{
    QImage image(ChartBackground::Width, ChartBackground::Height, QImage::Format_RGB888);
    image.fill(QColor(238, 238, 238));
    if (!background.drawn)
        return image;
    QPainter p(&image);
    p.fillRect(0, background.bandTop, ChartBackground::Width, background.bandHeight, QColor(219, 219, 219));
    // The green reference line is three pixels high, centred on lineY.
    p.fillRect(0, background.lineY - 1, ChartBackground::Width, 3, QColor(0, 255, 0));
    return image;
}

void TrendPoints(const DensityHistory &history, bool byDistance, double xOffset, double xMin, double xMax,
    int columns, QList<QPointF> &out)
{
    out.clear();
    if (history.empty() || history.kept() == 0)
        return;
    const qsizetype first = history.firstKept();
    const qsizetype end = history.size();
    const auto x = [&](qsizetype i) { return TrendX(history, i, byDistance, xOffset); };
    // The first point at or after xMin, and the first after xMax (the histories grow along x).
    const auto lowerBound = [&](double value, bool strict) {
        qsizetype lo = first, hi = end;
        while (lo < hi) {
            const qsizetype mid = lo + (hi - lo) / 2;
            if (strict ? x(mid) <= value : x(mid) < value)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    };
    // One point is kept on each side of the window so the line runs out to its edges.
    const qsizetype from = std::max(first, lowerBound(xMin, false) - 1);
    const qsizetype to = std::min(end, lowerBound(xMax, true) + 1);
    if (from >= to)
        return;
    const auto point = [&](qsizetype i) { return QPointF(x(i), history.density(i)); };
    columns = std::max(1, columns);
    // When there are few points per column, or the window is empty or reversed, every point is
    // drawn.
    if (to - from <= 2 * static_cast<qsizetype>(columns) || !(xMax > xMin)) {
        out.reserve(to - from);
        for (qsizetype i = from; i < to; ++i)
            out.append(point(i));
        return;
    }
    out.reserve(2 * columns + 4);
    const double perColumn = columns / (xMax - xMin);
    const auto columnOf = [&](double value) {
        return static_cast<qsizetype>(
            std::clamp(std::floor((value - xMin) * perColumn), -1.0, double(columns)));
    };
    qsizetype i = from;
    while (i < to) {
        const qsizetype column = columnOf(x(i));
        qsizetype low = i, high = i;
        qsizetype j = i + 1;
        for (; j < to && columnOf(x(j)) == column; ++j) {
            if (history.centi(j) < history.centi(low))
                low = j;
            if (history.centi(j) > history.centi(high))
                high = j;
        }
        // Each column keeps its lowest and highest value, in history order, so peaks survive the
        // thinning.
        out.append(point(std::min(low, high)));
        if (low != high)
            out.append(point(std::max(low, high)));
        i = j;
    }
}

} // namespace tintor
