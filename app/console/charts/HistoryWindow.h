#pragma once

#include <QObject>
#include <QString>

namespace tintor
{

class ConsoleTimer;
class TrendCharts;

// The history window over the trend chart, without a screen: a slider from 0 to 50 over the shown
// field's time or distance range moves the chart's window of unchanged width, from the first
// recorded reading at its left edge (0) to the newest at its right edge (50). Every 300 ms the
// chart follows the slider; OK returns the chart to following the readings.
class HistoryWindow : public QObject
{
    Q_OBJECT
public:
    static constexpr int SliderMaximum = 50;
    static constexpr int UpdateInterval = 300; // ms

    // timer: the 300 ms update (the screen's own; tests step it).
    HistoryWindow(TrendCharts &charts, ConsoleTimer &timer, QObject *parent = nullptr);

    // The window opens on the chart's field: false, and nothing done, when no field is selected.
    bool FormShow();
    // The window closes.
    void FormClose();
    // OK: closed, and the chart follows the readings again.
    void btnOKClick();
    void TimerUpdateTimer();

    int position() const { return position_; }
    void setPosition(int p);
    QString lTime() const { return lTime_; }
    QString lDist() const { return lDist_; }
    double currentTime() const { return currentTime_; }
    int currentDistance() const { return currentDistance_; }

signals:
    void labelsChanged();
    void closeRequested();

private:
    QString timeOfDay(double msecs) const;

    TrendCharts &charts_;
    ConsoleTimer &timer_;
    bool inch_ = false; // the labels in feet without decimals, else metres with one
    int position_ = SliderMaximum;
    double startTime_ = 0, endTime_ = 0, currentTime_ = 0, timeSpan_ = 0;
    int startDistance_ = 0, endDistance_ = 0, currentDistance_ = 0, distanceSpan_ = 0;
    QString lTime_;
    QString lDist_;
};

} // namespace tintor
