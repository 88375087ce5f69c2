#pragma once

#include "TrendCharts.h"

#include <QChartView>
#include <QList>
#include <QPointF>
#include <QWidget>

class QCategoryAxis;
class QLabel;
class QLineSeries;
class QPushButton;
class QValueAxis;

namespace tintor
{

// The parts of the main screen the charts sit on and hide.
struct ChartPlaces {
    QWidget *mainScreen = nullptr; // parent of both chart windows
    QWidget *panelStatus = nullptr; // the chart buttons
    QWidget *panelMain = nullptr; // the trend chart covers it
    QWidget *panelBottom = nullptr; // the spectrum window sits over its right part
    QWidget *logo = nullptr; // ImgNexo, hidden while the chart buttons show
};

// The trend chart's drawing: the reference colour around the plotting area, the tolerance band
// picture stretched over it; a left click closes the chart.
class TrendChartView : public QChartView
{
    Q_OBJECT
public:
    TrendChartView(QChart *chart, QWidget *parent);
    void setBackground(const QColor &colour, const QImage &band);

signals:
    void leftClicked();

protected:
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QColor colour_ = Qt::gray;
    QImage band_;
};

// The trend chart window over the console's panel area, and the chart buttons of the main screen,
// drawn from TrendCharts.
class TFrmChart : public QWidget
{
    Q_OBJECT
public:
    TFrmChart(TrendCharts &charts, const ChartPlaces &places, const LanguageTexts &texts);
    ~TFrmChart() override;

    TrendCharts &charts() { return charts_; }
    QChart *Chart() const { return chart_; }
    TrendChartView *view() const { return view_; }
    QLineSeries *series() const { return series_; }
    QValueAxis *leftAxis() const { return left_; }
    // Time of day labels "hh:mm:ss" on the x of ms since the epoch.
    QCategoryAxis *timeAxis() const { return time_; }
    QValueAxis *distanceAxis() const { return distance_; }

    QLabel *lColor = nullptr;
    QPushButton *btnTime = nullptr;
    QPushButton *btnChartUp = nullptr;
    QPushButton *btnChartDown = nullptr;
    QPushButton *btnLeft = nullptr;
    QPushButton *btnRight = nullptr;
    QPushButton *btnOnline = nullptr;
    QPushButton *btnDist = nullptr;
    QPushButton *btnCancel = nullptr;

signals:
    // "Time": the history window opens over the chart.
    void historyRequested();

private:
    void opened();
    void closed();
    void refresh();
    void refreshSeries();
    void applyTexts();
    void timeLabels(double from, double to);

    TrendCharts &charts_;
    ChartPlaces places_;
    const LanguageTexts &texts_;
    QChart *chart_ = nullptr;
    TrendChartView *view_ = nullptr;
    QLineSeries *series_ = nullptr;
    QValueAxis *left_ = nullptr;
    QCategoryAxis *time_ = nullptr;
    QValueAxis *distance_ = nullptr;
    bool byDistance_ = false;
    ChartBackground drawnBand_;
    QColor drawnColour_;
    QList<QPointF> points_;
    // The time labels stand over this x range at this step (ms).
    double labelsFrom_ = 0;
    double labelsTo_ = 0;
    double labelStep_ = 0;
};

} // namespace tintor
