#pragma once

#include "DensityHistory.h"

#include <QImage>
#include <QList>
#include <QPointF>

namespace tintor
{

// The density range of one field's trend chart (density x 100) and the readings left before it may
// change again.
struct DensityRange {
    int lower = 0;
    int upper = 0;
    int countdown = 0;
    friend bool operator==(const DensityRange &, const DensityRange &) = default;
};

// A reading d (x 100) of a field with reference r and alarm tolerance a adapts its range while the
// chart is online: inside twice the tolerance it returns to r -/+ 2a once the countdown has run out;
// outside, it widens at once to the reading plus a, and stays until rescaleCount readings later.
// True when the range changed.
bool AdaptRange(DensityRange &range, int d, int r, int a, int rescaleCount);

// The left axis of the trend chart for a range (density x 100): at least 0, at most 3.5.
struct AxisLimits {
    float minimum = 0;
    float maximum = 0;
};
AxisLimits ChartLimits(int upper, int lower);

// "Narrow" and "Widen" around reference c with tolerance a from the axis shown; false: no change.
bool NarrowRange(const AxisLimits &axis, int c, int a, int &upper, int &lower);
bool WidenRange(const AxisLimits &axis, int c, int a, int &upper, int &lower);

// The chart's background picture: a gray band of the tolerance around the reference and a lime
// reference line, on a 100 x 200 gray bitmap stretched over the plotting area.
struct ChartBackground {
    static constexpr int Width = 100;
    static constexpr int Height = 200;
    bool drawn = false; // false: nothing to draw (empty axis range or no tolerance)
    int bandTop = 0;
    int bandHeight = 0;
    int lineY = 0;
    friend bool operator==(const ChartBackground &, const ChartBackground &) = default;
};
ChartBackground BackgroundFor(const AxisLimits &axis, int reference, int tolerance);
QImage BackgroundImage(const ChartBackground &background);

// The points of a history to draw between xMin and xMax: every point when they fit, otherwise one
// minimum/maximum pair per pixel column, in the order they were read; one point beyond each end is
// added so that the line reaches the edges. x is the time (xOffset + ms since the run's start) or
// the distance.
void TrendPoints(const DensityHistory &history, bool byDistance, double xOffset, double xMin, double xMax,
    int columns, QList<QPointF> &out);
// x of point i.
inline double TrendX(const DensityHistory &history, qsizetype i, bool byDistance, double xOffset)
{
    const DensityHistory::Point &p = history.at(i);
    return byDistance ? static_cast<double>(p.distance) : xOffset + static_cast<double>(p.msecs);
}

} // namespace tintor
