/*
 * Builds and runs the spectrum window that sits under the trend chart. The constructor creates one
 * chart with three line series sharing a bottom axis over TrendCharts' spectrum range and a left
 * value axis, then follows TrendCharts' signals. Opening places and shows the window, closing
 * hides it, spectrumChanged refreshes the series, and changed recolours the background and axis
 * labels. A left click on the plotting area goes back to TrendCharts::ChartSpecClick, and the
 * refreshed curves then come in through spectrumChanged.
 */
#include "TFrmSpecChart.h"

#include "ScreenLook.h"

#include <QEvent>
#include <QLabel>
#include <QLineSeries>
#include <QMouseEvent>
#include <QValueAxis>
#include <cmath>

namespace tintor
{

TFrmSpecChart::TFrmSpecChart(TrendCharts &charts, const ChartPlaces &places)
    : QWidget(places.mainScreen)
    , charts_(charts)
    , places_(places)
{
    setObjectName(QStringLiteral("FrmSpecChart"));
    setAccessibleName(QStringLiteral("Spectrum"));
    chart_ = new QChart;
    chart_->legend()->hide();
    chart_->setMargins(QMargins(0, 0, 0, 0));
    chart_->setBackgroundRoundness(0);
    referenceSeries = new QLineSeries;
    referenceSeries->setName(QStringLiteral("Reference"));
    referenceSeries->setPen(QPen(Qt::black, 1));
    Series1 = new QLineSeries;
    Series1->setName(QStringLiteral("SpecSeries"));
    Series1->setPen(QPen(Qt::black, 2));
    Series2 = new QLineSeries;
    Series2->setName(QStringLiteral("SeriesSpecSel"));
    Series2->setPen(QPen(Qt::gray, 2));
    // The window's own two series are drawn over the reference curve.
    for (QLineSeries *s : { referenceSeries, Series1, Series2 })
        chart_->addSeries(s);
    auto *bottom = new QValueAxis;
    bottom->setRange(TrendCharts::SpectrumFrom, TrendCharts::SpectrumTo);
    bottom->setTickType(QValueAxis::TicksDynamic);
    bottom->setTickAnchor(TrendCharts::SpectrumFrom);
    bottom->setTickInterval(60);
    bottom->setMinorTickCount(5);
    bottom->setLabelFormat(QStringLiteral("%.0f"));
    left_ = new QValueAxis;
    left_->setTickType(QValueAxis::TicksDynamic);
    left_->setTickAnchor(0);
    left_->setTickInterval(0.5);
    left_->setMinorTickCount(4);
    left_->setLabelFormat(QStringLiteral("%.1f"));
    // Both axes get the same font and grid pens; only their ticks and label formats differ.
    for (QValueAxis *axis : { bottom, left_ }) {
        axis->setLabelsFont(look::arialPx(10));
        axis->setTruncateLabels(false);
        axis->setGridLinePen(QPen(QColor(160, 160, 160), 1));
        axis->setMinorGridLinePen(QPen(QColor(200, 200, 200), 1, Qt::DotLine));
    }
    // Axes must belong to the chart before a series can attach to them, so this comes after the
    // series are added and before attachAxis.
    chart_->addAxis(bottom, Qt::AlignBottom);
    chart_->addAxis(left_, Qt::AlignLeft);
    for (QLineSeries *s : { referenceSeries, Series1, Series2 }) {
        s->attachAxis(bottom);
        s->attachAxis(left_);
    }
    view_ = new QChartView(chart_, this);
    view_->setObjectName(QStringLiteral("ChartSpec"));
    view_->setAccessibleName(QStringLiteral("Spectrum chart: click switches density and reflectance"));
    view_->setFrameShape(QFrame::NoFrame);
    view_->setRenderHint(QPainter::Antialiasing);
    // The filter sees the viewport's mouse presses before the chart view handles them.
    view_->viewport()->installEventFilter(this);
    lDe = new QLabel(QStringLiteral(" dE="), this);
    lDe->setObjectName(QStringLiteral("lDe"));
    lDe->setAccessibleName(QStringLiteral("Spectral colour difference"));
    lDe->setFrameShape(QFrame::Box);
    lDe->setAutoFillBackground(true);
    lDe->setStyleSheet(QStringLiteral("background: white; color: black; border: 1px solid black;"));
    lDe->setFont(look::arialPx(11, true));
    lDe->resize(46, 17);

    // FormShow runs first so that size, position and curves are right before the window appears;
    // lDe is raised so it stays above the chart view.
    connect(&charts_, &TrendCharts::opened, this, [this] {
        FormShow();
        show();
        raise();
        lDe->raise();
    });
    connect(&charts_, &TrendCharts::closed, this, &QWidget::hide);
    connect(&charts_, &TrendCharts::spectrumChanged, this, &TFrmSpecChart::refresh);
    connect(&charts_, &TrendCharts::changed, this, [this] {
        // Recolours only while the charts are open and only when the colour really differs, so
        // most changed signals cost nothing. The label colour is then set on every axis of the
        // chart.
        if (charts_.isOpen() && chart_->backgroundBrush().color() != charts_.backgroundColour()) {
            chart_->setBackgroundBrush(charts_.backgroundColour());
            const QColor labels = charts_.labelColour();
            for (QAbstractAxis *axis : chart_->axes())
                axis->setLabelsColor(labels);
        }
    });
    hide();
}

void TFrmSpecChart::FormShow()
{
    // Below the trend chart over the right part of the bottom panel.
    const QRect main = places_.panelMain->geometry();
    // Example with the main panel at left 0 and 1024 wide: left is 695 and the window is 331 wide.
    // It starts 2 pixels below the main panel and is as tall as the bottom panel.
    const int left = main.left() + 695;
    setGeometry(left, main.top() + main.height() + 2, main.width() - left + 2, places_.panelBottom->height());
    view_->setGeometry(rect());
    const int w = view_->width();
    // Puts lDe near the top right corner. For a view 400 by 200: lround(400 − 12) = 388, minus the
    // 46-pixel label plus 1 gives x 343, and y is 8.
    lDe->move(static_cast<int>(std::lround(w - w * 0.03)) - lDe->width() + 1,
        static_cast<int>(std::lround(view_->height() * 4 / 100.0)));
    refresh();
}

void TFrmSpecChart::refresh()
{
    // Only what changed: each reading of the shown field brings a new current curve, the rest
    // stays as it was most of the time.
    const TrendCharts::Spectrum &s = charts_.spectrum();
    // Replacing a series repaints it, so equal point lists are skipped.
    const auto replace = [](QLineSeries *series, const QList<QPointF> &points) {
        if (series->points() != points)
            series->replace(points);
    };
    replace(Series1, s.current);
    replace(Series2, s.filterLine);
    if (Series2->isVisible() != s.filterShown)
        Series2->setVisible(s.filterShown);
    replace(referenceSeries, s.reference);
    // The left axis always starts at 0; only its top follows the spectrum's maximum.
    if (left_->max() != s.yMaximum)
        left_->setRange(0, s.yMaximum);
    if (view_->toolTip() != s.hint)
        view_->setToolTip(s.hint);
    lDe->setVisible(s.deltaEShown);
    if (lDe->text() != s.deltaE)
        lDe->setText(s.deltaE);
}

bool TFrmSpecChart::eventFilter(QObject *watched, QEvent *event)
{
    // Only left presses on the chart's viewport are taken. Returning true keeps the chart view
    // from also handling the press, and every other event goes on to the base filter.
    if (watched == view_->viewport() && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        charts_.ChartSpecClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tintor
