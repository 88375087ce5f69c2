/*
 * Drives the trend chart's look-back window. FormShow reads the shown field's first and last time
 * and distance from TrendCharts, moves each start forward by the width the chart currently shows,
 * and starts the timer. Each tick maps the slider position onto that range and moves the chart's
 * bottom axis so that it ends at the mapped point. setPosition only stores the value, so the chart
 * follows at the next tick. FormShow must run before the timer ticks, since the ticks use the
 * ranges it sets; btnOKClick stops the timer and hands the chart to btnOnlineClick.
 */
#include "HistoryWindow.h"

#include "ConsoleTimer.h"
#include "TrendCharts.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace tintor
{

HistoryWindow::HistoryWindow(TrendCharts &charts, ConsoleTimer &timer, QObject *parent)
    : QObject(parent)
    , charts_(charts)
    , timer_(timer)
{
    // Ticks only start in FormShow, so a window that was never shown does not move the chart.
    timer_.setInterval(UpdateInterval);
    connect(&timer_, &ConsoleTimer::timeout, this, &HistoryWindow::TimerUpdateTimer);
}

QString HistoryWindow::timeOfDay(double msecs) const
{
    // The double milliseconds are rounded to whole ms and shown as the local time of day.
    return QDateTime::fromMSecsSinceEpoch(std::llround(msecs)).time().toString(QStringLiteral("hh:mm:ss"));
}

bool HistoryWindow::FormShow()
{
    double first = 0, last = 0;
    // A shownField of 0 means no chart has been opened, so there is no history to look back on.
    if (charts_.shownField() == 0 || !charts_.seriesExtent(false, first, last))
        return false;
    startTime_ = first;
    endTime_ = last;
    currentTime_ = endTime_;
    // The time call above already found the same history non-empty, so this call fills first and
    // last.
    charts_.seriesExtent(true, first, last);
    startDistance_ = static_cast<int>(first);
    endDistance_ = static_cast<int>(last);
    currentDistance_ = endDistance_;
    // The slider starts at its right end, which matches current values equal to the last reading.
    position_ = SliderMaximum;
    inch_ = charts_.settings().inch;
    // The slider's lower end puts the first reading at the left edge of a window of unchanged width.
    if (charts_.distanceMode()) {
        distanceSpan_ = static_cast<int>(charts_.xMaximum() - charts_.xMinimum());
        // Example: distances 100 to 900 with a 300 wide window give startDistance_ 400, so slider
        // 0 shows 100 to 400.
        startDistance_ += distanceSpan_;
    } else {
        timeSpan_ = charts_.xMaximum() - charts_.xMinimum();
        startTime_ += timeSpan_;
    }
    lTime_ = timeOfDay(endTime_);
    lDist_ = QString::number(endDistance_) + (inch_ ? QStringLiteral(" ft") : QStringLiteral(" m"));
    emit labelsChanged();
    timer_.start();
    return true;
}

void HistoryWindow::FormClose()
{
    timer_.stop();
}

void HistoryWindow::btnOKClick()
{
    FormClose();
    emit closeRequested();
    charts_.btnOnlineClick();
}

void HistoryWindow::setPosition(int p)
{
    position_ = std::clamp(p, 0, SliderMaximum);
}

void HistoryWindow::TimerUpdateTimer()
{
    const int p = position_;
    // Example: start 400, end 900, p 25 gives 400 + 500·25/50 = 650. The product is taken in int
    // before it is divided.
    currentDistance_ = static_cast<int>(std::lround(
        static_cast<double>((endDistance_ - startDistance_) * p) / SliderMaximum + startDistance_));
    currentTime_ = startTime_ + (endTime_ - startTime_) * p / SliderMaximum;
    const auto labels = [this] {
        lTime_ = timeOfDay(currentTime_);
        lDist_ = inch_
            ? QLocale().toString(static_cast<double>(currentDistance_), 'f', 0) + QStringLiteral(" ft")
            : QLocale().toString(static_cast<double>(currentDistance_), 'f', 1) + QStringLiteral(" m");
        emit labelsChanged();
    };
    if (charts_.distanceMode()) {
        // Skips labels and axis updates when the axis already ends at the slider's point, so an
        // idle slider costs nothing per tick.
        if (charts_.xMaximum() == currentDistance_)
            return;
        labels();
        charts_.setXRange(currentDistance_ - distanceSpan_, currentDistance_);
    } else {
        if (charts_.xMaximum() == currentTime_)
            return;
        labels();
        charts_.setXRange(currentTime_ - timeSpan_, currentTime_);
    }
}

} // namespace tintor
