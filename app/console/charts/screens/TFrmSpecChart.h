#pragma once

#include "TFrmChart.h"

#include <QChartView>
#include <QWidget>

class QLabel;
class QLineSeries;
class QValueAxis;

namespace tintor
{

// The spectrum window below the trend chart: the shown field's current curve (Series1), the filter
// line (Series2) and its reference curve; a click switches between density and reflectance.
class TFrmSpecChart : public QWidget
{
    Q_OBJECT
public:
    TFrmSpecChart(TrendCharts &charts, const ChartPlaces &places);

    QChart *ChartSpec() const { return chart_; }
    QChartView *view() const { return view_; }
    QLineSeries *Series1 = nullptr;
    QLineSeries *Series2 = nullptr;
    QLineSeries *referenceSeries = nullptr;
    QValueAxis *leftAxis() const { return left_; }
    QLabel *lDe = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void refresh();

    TrendCharts &charts_;
    ChartPlaces places_;
    QChart *chart_ = nullptr;
    QChartView *view_ = nullptr;
    QValueAxis *left_ = nullptr;
};

} // namespace tintor
