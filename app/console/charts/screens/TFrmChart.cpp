/*
 * Builds the Qt Charts screen for TrendCharts: a line series over a left value axis and one of two
 * bottom axes (time labels or distance values), a label for the last density, and eight buttons
 * placed on the status panel. Buttons call TrendCharts directly. TrendCharts answers with signals
 * that trigger refresh for the title, axes, colours, band and button faces, and refreshSeries for
 * the bottom axis and points. The view paints the field colour and the tolerance band beneath the
 * plot, and a left click on it closes the chart. refresh keeps the last values it set and skips
 * setters whose values are unchanged.
 */
#include "TFrmChart.h"

#include "LanguageTexts.h"
#include "ScreenLook.h"
#include "Tag.h"

#include <QCategoryAxis>
#include <QDateTime>
#include <QLabel>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QValueAxis>
#include <cmath>

namespace tintor
{

namespace
{

enum class Picture { Time, Up, Down, Left, Right };

// The pictures of the chart buttons: a clock and four arrows.
QPixmap picture(Picture which)
{
    // Each picture is drawn on a transparent 36 × 36 pixmap with a 3 px black pen and fill.
    QPixmap pixmap(36, 36);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 3));
    p.setBrush(Qt::black);
    const auto arrow = [&p](std::initializer_list<QPointF> points) { p.drawPolygon(QPolygonF(points)); };
    switch (which) {
    case Picture::Time:
        // The clock has a white face with two hands drawn from its centre at (18, 18).
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(3, 3, 30, 30));
        p.drawLine(QPointF(18, 18), QPointF(18, 8));
        p.drawLine(QPointF(18, 18), QPointF(25, 22));
        break;
    case Picture::Up:
        // Each arrow is one seven-point polygon: a tip, two shoulders and a shaft.
        arrow({ { 18, 4 }, { 32, 20 }, { 24, 20 }, { 24, 32 }, { 12, 32 }, { 12, 20 }, { 4, 20 } });
        break;
    case Picture::Down:
        arrow({ { 18, 32 }, { 32, 16 }, { 24, 16 }, { 24, 4 }, { 12, 4 }, { 12, 16 }, { 4, 16 } });
        break;
    case Picture::Left:
        arrow({ { 4, 18 }, { 20, 4 }, { 20, 12 }, { 32, 12 }, { 32, 24 }, { 20, 24 }, { 20, 32 } });
        break;
    case Picture::Right:
        arrow({ { 32, 18 }, { 16, 4 }, { 16, 12 }, { 4, 12 }, { 4, 24 }, { 16, 24 }, { 16, 32 } });
        break;
    }
    return pixmap;
}

QPushButton *chartButton(
    QWidget *parent, const char *name, const QString &accessibleName, int tag, QRect geometry)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(geometry);
    // A tag of 0 sets no tag; btnOnline is the only button created with 0.
    if (tag)
        SetTag(b, tag);
    look::styleImageButton(b, 21);
    b->setAccessibleName(accessibleName);
    b->setFocusPolicy(Qt::NoFocus);
    // Buttons start hidden; refresh shows them only while the chart is open and its buttons are
    // shown.
    b->hide();
    return b;
}

} // namespace

TrendChartView::TrendChartView(QChart *chart, QWidget *parent)
    : QChartView(chart, parent)
{
    setFrameShape(QFrame::NoFrame);
    setRenderHint(QPainter::Antialiasing, false);
}

void TrendChartView::setBackground(const QColor &colour, const QImage &band)
{
    colour_ = colour;
    band_ = band;
    // The cached background content is discarded so that the new colour and band are painted
    // rather than the old ones.
    resetCachedContent();
    viewport()->update();
}

void TrendChartView::drawBackground(QPainter *painter, const QRectF &rect)
{
    painter->fillRect(rect, colour_);
    // The 100 × 200 band image is stretched over the plot area, so its rows scale with the left
    // axis.
    if (!band_.isNull() && chart())
        painter->drawImage(chart()->plotArea(), band_);
}

void TrendChartView::mousePressEvent(QMouseEvent *event)
{
    // A left click is used up here and closes the chart; other buttons keep the default handling.
    if (event->button() == Qt::LeftButton) {
        emit leftClicked();
        return;
    }
    QChartView::mousePressEvent(event);
}

TFrmChart::TFrmChart(TrendCharts &charts, const ChartPlaces &places, const LanguageTexts &texts)
    : QWidget(places.mainScreen)
    , charts_(charts)
    , places_(places)
    , texts_(texts)
{
    setObjectName(QStringLiteral("FrmChart"));
    setAccessibleName(QStringLiteral("Trend chart"));
    chart_ = new QChart;
    chart_->legend()->hide();
    // Room on the right for the time label at the axis' end.
    chart_->setMargins(QMargins(2, 2, 28, 2));
    chart_->setBackgroundVisible(false);
    chart_->setPlotAreaBackgroundVisible(false);
    chart_->setTitleFont(look::arialPx(19, true));
    chart_->setTitleBrush(Qt::white);
    series_ = new QLineSeries;
    series_->setPen(QPen(Qt::black, 3));
    series_->setName(QStringLiteral("Density"));
    chart_->addSeries(series_);
    left_ = new QValueAxis;
    left_->setLabelFormat(QStringLiteral("%.2f"));
    // With dynamic ticks, labels fall on multiples of the interval counted from 0.
    left_->setTickAnchor(0);
    left_->setGridLineVisible(false);
    time_ = new QCategoryAxis;
    // Each time label sits at its own value, not centred between two categories.
    time_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    time_->setGridLineVisible(false);
    distance_ = new QValueAxis;
    distance_->setLabelFormat(QStringLiteral("%.0f"));
    distance_->setGridLineVisible(false);
    // The series starts on the time axis; refresh swaps the axes when distance mode changes.
    distance_->hide();
    chart_->addAxis(left_, Qt::AlignLeft);
    chart_->addAxis(time_, Qt::AlignBottom);
    chart_->addAxis(distance_, Qt::AlignBottom);
    series_->attachAxis(left_);
    series_->attachAxis(time_);

    view_ = new TrendChartView(chart_, this);
    view_->setObjectName(QStringLiteral("Chart"));
    view_->setAccessibleName(QStringLiteral("Density trend"));
    lColor = new QLabel(this);
    lColor->setObjectName(QStringLiteral("lColor"));
    lColor->setAccessibleName(QStringLiteral("Last density"));
    lColor->resize(58, 25);
    lColor->setAlignment(Qt::AlignCenter);
    lColor->setFrameShape(QFrame::Panel);
    lColor->setFrameShadow(QFrame::Sunken);
    lColor->setAutoFillBackground(true);
    lColor->setStyleSheet(QStringLiteral("background: #c0c0c0; color: black;"));
    lColor->setFont(look::arialPx(16, true));

    QWidget *status = places.panelStatus;
    btnTime = chartButton(status, "btnTime", QStringLiteral("History"), 1062, QRect(264, 12, 58, 47));
    btnChartUp
        = chartButton(status, "btnChartUp", QStringLiteral("Widen range"), 1061, QRect(324, 12, 58, 47));
    btnChartDown
        = chartButton(status, "btnChartDown", QStringLiteral("Narrow range"), 1060, QRect(383, 12, 58, 47));
    btnLeft
        = chartButton(status, "btnLeft", QStringLiteral("Earlier readings"), 1063, QRect(444, 12, 58, 47));
    btnRight
        = chartButton(status, "btnRight", QStringLiteral("Later readings"), 1064, QRect(503, 12, 58, 47));
    btnOnline = chartButton(status, "btnOnline", QStringLiteral("Online"), 0, QRect(563, 12, 144, 47));
    btnDist = chartButton(status, "btnDist", QStringLiteral("Distance"), 1014, QRect(713, 12, 144, 47));
    btnCancel = chartButton(status, "btnCancel", QStringLiteral("Back"), 1013, QRect(864, 12, 144, 47));
    // The five picture buttons get icons; Online, Distance and Back get texts in applyTexts.
    const std::pair<QPushButton *, Picture> pictures[]
        = { { btnTime, Picture::Time }, { btnChartUp, Picture::Up }, { btnChartDown, Picture::Down },
              { btnLeft, Picture::Left }, { btnRight, Picture::Right } };
    for (const auto &[b, which] : pictures) {
        b->setIcon(picture(which));
        b->setIconSize(QSize(36, 36));
    }
    for (QPushButton *b : { btnLeft, btnRight }) {
        // Holding Left or Right repeats the scroll: first after 400 ms, then every 100 ms, a tenth
        // of the window each time.
        b->setAutoRepeat(true);
        b->setAutoRepeatDelay(400);
        b->setAutoRepeatInterval(100);
    }
    applyTexts();
    connect(&texts_, &LanguageTexts::languageApplied, this, &TFrmChart::applyTexts);

    // The chart goes offline before the history window is asked for, so the readings no longer
    // move the axis it controls.
    connect(btnTime, &QPushButton::clicked, this, [this] {
        charts_.btnTimeClick();
        emit historyRequested();
    });
    connect(btnChartUp, &QPushButton::clicked, &charts_, &TrendCharts::btnChartUpClick);
    connect(btnChartDown, &QPushButton::clicked, &charts_, &TrendCharts::btnChartDownClick);
    connect(btnLeft, &QPushButton::clicked, &charts_, &TrendCharts::btnLeftClick);
    connect(btnRight, &QPushButton::clicked, &charts_, &TrendCharts::btnRightClick);
    connect(btnOnline, &QPushButton::clicked, &charts_, &TrendCharts::btnOnlineClick);
    connect(btnDist, &QPushButton::clicked, &charts_, &TrendCharts::btnDistClick);
    connect(btnCancel, &QPushButton::clicked, &charts_, &TrendCharts::btnCancelClick);
    connect(view_, &TrendChartView::leftClicked, &charts_, &TrendCharts::CloseTrendChart);

    connect(&charts_, &TrendCharts::opened, this, &TFrmChart::opened);
    connect(&charts_, &TrendCharts::closed, this, &TFrmChart::closed);
    connect(&charts_, &TrendCharts::changed, this, &TFrmChart::refresh);
    connect(&charts_, &TrendCharts::seriesChanged, this, &TFrmChart::refreshSeries);
    connect(&charts_, &TrendCharts::lastDensityChanged, this,
        [this] { lColor->setText(charts_.lastDensityText()); });
    hide();
}

TFrmChart::~TFrmChart() = default;

void TFrmChart::applyTexts()
{
    const auto caption = [this](QPushButton *b, int tag, const QString &fallback) {
        // A tag of 0 or an empty message leaves the English fallback.
        const QString text = tag ? texts_.message(tag) : QString();
        b->setText(text.isEmpty() ? fallback : text);
    };
    caption(btnOnline, 0, QStringLiteral("Online"));
    caption(btnDist, 1014, QStringLiteral("Distance"));
    caption(btnCancel, 1013, QStringLiteral("Back"));
}

void TFrmChart::opened()
{
    // Over the panel area, 3 pixels inside its top left corner, as wide and high as it.
    const QRect main = places_.panelMain->geometry();
    // The chart covers the panel area, shifted 3 px right and down.
    setGeometry(main.left() + 3, main.top() + 3, main.width(), main.height());
    view_->setGeometry(rect());
    // The density label sits near the chart's top right corner, 77 px from its right edge.
    lColor->move(view_->width() - 77, 6);
    // Everything is brought up to date before the chart is shown, so no stale frame appears.
    refresh();
    refreshSeries();
    lColor->setText(charts_.lastDensityText());
    show();
    raise();
}

void TFrmChart::closed()
{
    hide();
    for (QPushButton *b :
        { btnOnline, btnChartUp, btnChartDown, btnTime, btnDist, btnLeft, btnRight, btnCancel })
        b->hide();
    // The logo that refresh hid while the buttons were shown is brought back.
    if (places_.logo)
        places_.logo->show();
}

void TFrmChart::refresh()
{
    // The buttons show only while the chart is open and TrendCharts has shown them.
    const bool buttons = charts_.isOpen() && charts_.buttonsShown();
    for (QPushButton *b :
        { btnOnline, btnChartUp, btnChartDown, btnTime, btnDist, btnLeft, btnRight, btnCancel })
        b->setVisible(buttons);
    if (places_.logo && buttons)
        places_.logo->hide();
    look::setOnOffFace(btnOnline, charts_.online());
    look::setOnOffFace(btnDist, charts_.distanceMode());
    if (!charts_.isOpen())
        return;
    if (chart_->title() != charts_.title())
        chart_->setTitle(charts_.title());
    const QColor labels = charts_.labelColour();
    for (QAbstractAxis *axis : { static_cast<QAbstractAxis *>(left_), static_cast<QAbstractAxis *>(time_),
             static_cast<QAbstractAxis *>(distance_) })
        if (axis->labelsColor() != labels)
            axis->setLabelsColor(labels);
    const AxisLimits y = charts_.yAxis();
    // The top is kept at least 0.01 above the minimum, so an empty range such as 1.5 to 1.5
    // becomes 1.5 to 1.51.
    const double top = std::max(y.maximum, y.minimum + 0.01f);
    if (left_->min() != y.minimum || left_->max() != top)
        left_->setRange(y.minimum, top);
    const double step = charts_.yStep();
    const double span = static_cast<double>(y.maximum - y.minimum);
    // One label per tolerance step, or per multiple of it where that would crowd the axis.
    if (step > 0 && span > 0) {
        // The step is multiplied until at most about 12 labels fit. Example: span 3.0 and step 0.1
        // give 30 / 12 = 2.5, rounded up to 3, so the interval is 0.3 and there are 10 labels.
        const double interval = step * std::max(1.0, std::ceil(span / step / 12));
        if (left_->tickType() != QValueAxis::TicksDynamic)
            left_->setTickType(QValueAxis::TicksDynamic);
        if (left_->tickInterval() != interval)
            left_->setTickInterval(interval);
    } else if (left_->tickType() != QValueAxis::TicksFixed) {
        // Without a tolerance step the axis falls back to 6 fixed ticks.
        left_->setTickType(QValueAxis::TicksFixed);
        left_->setTickCount(6);
    }
    // The band image is rebuilt only when the band or the colour differs from what was last drawn.
    if (!(charts_.background() == drawnBand_) || drawnColour_ != charts_.backgroundColour()) {
        drawnBand_ = charts_.background();
        drawnColour_ = charts_.backgroundColour();
        view_->setBackground(charts_.backgroundColour(), BackgroundImage(drawnBand_));
    }
    if (byDistance_ != charts_.distanceMode()) {
        byDistance_ = charts_.distanceMode();
        QAbstractAxis *from = byDistance_ ? static_cast<QAbstractAxis *>(time_) : distance_;
        QAbstractAxis *to = byDistance_ ? static_cast<QAbstractAxis *>(distance_) : time_;
        // A step of 0 forces the time labels to be laid out again when the time axis returns.
        labelStep_ = 0;
        series_->detachAxis(from);
        from->hide();
        series_->attachAxis(to);
        to->show();
        refreshSeries();
    }
}

// About six labels "hh:mm:ss" at round times. They are laid out over three widths of the axis so
// that a chart following the readings moves its axis without laying them out again.
void TFrmChart::timeLabels(double from, double to)
{
    static constexpr double steps[]
        = { 1e3, 2e3, 5e3, 1e4, 15e3, 3e4, 6e4, 12e4, 3e5, 6e5, 9e5, 18e5, 36e5, 72e5, 108e5, 216e5, 432e5 };
    const double span = std::max(to - from, 1.0);
    // The smallest step giving at most 6 labels is chosen. Example: a 60 s span skips 1 s, 2 s and
    // 5 s (60, 30 and 12 labels) and takes 10 s (6). Spans too wide for any step take the largest.
    double step = steps[std::size(steps) - 1];
    for (double s : steps)
        if (span / s <= 6) {
            step = s;
            break;
        }
    // The labels are kept while the step is the same and the window still lies inside the range
    // already laid out.
    if (step == labelStep_ && from >= labelsFrom_ && to <= labelsTo_)
        return;
    labelStep_ = step;
    // The labels cover one span before and one after the window, three widths in all.
    labelsFrom_ = from - span;
    labelsTo_ = to + span;
    for (const QString &label : time_->categoriesLabels())
        time_->remove(label);
    // Round times of the local clock: the offset from UTC is taken once for the labels.
    const qint64 offset = QDateTime::fromMSecsSinceEpoch(std::llround(from)).offsetFromUtc() * qint64(1000);
    time_->setStartValue(labelsFrom_);
    // The first label is the first multiple of the step at or after the range's local start; each
    // is placed back on the epoch axis by subtracting the offset. With a 10 s step the labels read
    // :00, :10, :20 and so on.
    for (double local = std::ceil((labelsFrom_ + offset) / step) * step; local - offset <= labelsTo_;
         local += step) {
        // The remainder gives the ms of the day; a negative one is moved into 0 up to 24 h.
        const qint64 ms = std::llround(local) % (24 * 3600 * 1000);
        const QTime t
            = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms < 0 ? ms + 24 * 3600 * 1000 : ms));
        time_->append(t.toString(QStringLiteral("hh:mm:ss")), local - offset);
    }
}

void TFrmChart::refreshSeries()
{
    if (!charts_.isOpen())
        return;
    const double lo = charts_.xMinimum();
    const double hi = charts_.xMaximum();
    if (byDistance_) {
        distance_->setRange(lo, hi);
    } else {
        timeLabels(lo, hi);
        time_->setRange(lo, hi);
    }
    // There is one column per plot pixel; before the chart is laid out the plot is at most 1 px
    // wide, so the widget width is used instead.
    const int columns = std::max(1, static_cast<int>(chart_->plotArea().width()));
    charts_.visiblePoints(columns > 1 ? columns : width(), points_);
    // The points are replaced in one call, so the series redraws once per update.
    series_->replace(points_);
}

} // namespace tintor
