/*
 * Builds and refreshes the press-control window. It has a Monitor page with the value table and a
 * time chart, one curve page each for anilox, cylinder and viscosity, and an Interface page
 * showing the serial send list and the port state. The data lives in PressControl and
 * SerialPressOutput: the show methods copy it into widgets, and takeCurveGrid copies edited curve
 * cells back before any curve button acts. The showing_ flag is raised while widgets are filled,
 * so the cell, selection and checkbox signals this causes are not fed back into PressControl.
 * showEvent reloads the curves and decides again which tabs are visible each time the window
 * appears.
 */
#include "TFrmControl.h"

#include "PressControl.h"
#include "SerialPressOutput.h"
#include "WindowState.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDateTimeAxis>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

namespace tintor
{

namespace
{

// Each table is indexed by quantity minus one (0 anilox, 1 cylinder, 2 viscosity), matching q from
// 1 to 3 elsewhere.
const char *const QuantityNames[] = { "Anilox", "Cylinder", "Viscosity" };
const char *const GridNames[] = { "sgAnilox", "sgCylinder", "sgViscosity" };
const char *const PlusNames[] = { "btnPlusAn", "btnPlusCyl", "btnPlusVisc" };
const char *const MinusNames[] = { "btnMinusAn", "btnMinusCyl", "btnMinusVisc" };
const char *const GroupNames[] = { "cgAnilox", "cgCylinder", "cgViscosity" };
const char *const SeriesNames[] = { "SeriesAnRef", "SeriesCylRef", "SeriesVisRef" };
const char *const MonitorNames[] = { "SeriesMonAn", "SeriesMonCyl", "SeriesMonVisc" };

// Returns the cell at row and column. When the table has none there, it first creates and inserts
// an empty one, so callers can always set text on it.
QTableWidgetItem *item(QTableWidget *grid, int row, int column)
{
    QTableWidgetItem *cell = grid->item(row, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        grid->setItem(row, column, cell);
    }
    return cell;
}

// A stair-step line through the history: each value holds until the next one.
void showHistory(QLineSeries *line, const PressControl::History &history)
{
    // Each point after the first is preceded by the previous value at its own time: values 5 at t1
    // and 8 at t2 give (t1,5), (t2,5), (t2,8). An empty history clears the line.
    QList<QPointF> points;
    for (qsizetype i = 0; i < history.size(); ++i) {
        const double at = double(history[i].at.toMSecsSinceEpoch());
        if (i > 0)
            points.append({ at, double(history[i - 1].value) });
        points.append({ at, double(history[i].value) });
    }
    line->replace(points);
}

} // namespace

TFrmControl::TFrmControl(PressControl &control, SerialPressOutput &serial, RegistryStore &store,
    QSqlDatabase db, std::function<ControlScreenOptions()> options, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , control_(control)
    , serial_(serial)
    , store_(store)
    , db_(db)
    , options_(std::move(options))
{
    setObjectName(QStringLiteral("FrmControl"));
    setWindowTitle(QStringLiteral("Tintor - Control"));
    setAccessibleName(QStringLiteral("Tintor - Control"));
    resize(1000, 700);
    auto *layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setAccessibleName(QStringLiteral("Control pages"));
    layout->addWidget(PageControl);
    // Pages are added in the order Monitor, Anilox, Cylinder, Viscosity, Interface; the
    // per-quantity arrays are filled at index q - 1.
    monitorPage_ = buildMonitor();
    PageControl->addTab(monitorPage_, QStringLiteral("Monitor"));
    for (int q = 1; q <= 3; ++q) {
        curvePages_[size_t(q - 1)] = buildCurvePage(q);
        PageControl->addTab(curvePages_[size_t(q - 1)], QString::fromLatin1(QuantityNames[q - 1]));
    }
    interfacePage_ = buildInterface();
    PageControl->addTab(interfacePage_, QStringLiteral("Interface"));

    // A hidden window is not redrawn on each change; showEvent redraws everything when the window
    // appears.
    connect(&control_, &PressControl::changed, this, [this] {
        if (isVisible())
            showMonitor();
    });
    connect(&serial_, &SerialPressOutput::sendListChanged, this, &TFrmControl::showSendList);
    // The port label shares showSendList, so an open or a close redraws the list as well.
    connect(&serial_, &SerialPressOutput::portStateChanged, this, &TFrmControl::showSendList);
    showMonitor();
    showCurves();
    showSendList();
}

TFrmControl::~TFrmControl() = default;

QWidget *TFrmControl::buildMonitor()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsMonitor"));
    auto *layout = new QVBoxLayout(page);
    sgControl = new QTableWidget(PressControl::MonitorRows, PressControl::MonitorColumns, page);
    sgControl->setObjectName(QStringLiteral("sgControl"));
    sgControl->setAccessibleName(QStringLiteral("Press values"));
    sgControl->setHorizontalHeaderLabels(PressControl::monitorHeaders());
    sgControl->verticalHeader()->hide();
    sgControl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgControl->setSelectionMode(QAbstractItemView::SingleSelection);
    sgControl->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(sgControl, 1);
    // Table rows are 0-based while PressControl rows start at 1, and selectCell takes the column
    // first. Selection changes caused by showMonitor itself are ignored through showing_.
    connect(sgControl, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        if (!showing_ && row >= 0)
            control_.selectCell(column, row + 1);
    });

    monitorChart_ = new QChart;
    monitorChart_->setObjectName(QStringLiteral("Chart"));
    auto *time = new QDateTimeAxis;
    time->setFormat(QStringLiteral("hh.mm.ss"));
    time->setTitleText(QStringLiteral("Time"));
    auto *values = new QValueAxis;
    monitorChart_->addAxis(time, Qt::AlignBottom);
    monitorChart_->addAxis(values, Qt::AlignLeft);
    // Green, blue and black for anilox, cylinder and viscosity, in the order of QuantityNames.
    const QColor colours[] = { QColor(0, 255, 0), QColor(0, 0, 255), QColor(0, 0, 0) };
    for (int q = 0; q < 3; ++q) {
        auto *line = new QLineSeries;
        line->setObjectName(QString::fromLatin1(MonitorNames[q]));
        line->setName(QString::fromLatin1(QuantityNames[q]));
        line->setPointsVisible(true);
        monitorChart_->addSeries(line);
        line->setColor(colours[q]); // after the chart's theme has given its own
        line->attachAxis(time);
        line->attachAxis(values);
        monitorLines_[size_t(q)] = line;
    }
    auto *view = new QChartView(monitorChart_, page);
    view->setAccessibleName(QStringLiteral("Press value chart"));
    view->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(view, 1);
    return page;
}

QWidget *TFrmControl::buildCurvePage(int q)
{
    auto *page = new QWidget;
    const QString name = QString::fromLatin1(QuantityNames[q - 1]);
    page->setObjectName(QStringLiteral("ts") + name);
    auto *layout = new QHBoxLayout(page);
    auto *left = new QVBoxLayout;
    auto *grid = new QTableWidget(1, 3, page);
    grid->setObjectName(QString::fromLatin1(GridNames[q - 1]));
    grid->setAccessibleName(name + QStringLiteral(" curve"));
    grid->setHorizontalHeaderLabels(
        { QStringLiteral("No."), QStringLiteral("Dens."), QStringLiteral("Pos.") });
    grid->verticalHeader()->hide();
    curveGrids[size_t(q - 1)] = grid;
    left->addWidget(grid, 1);
    // showCurveGrid sets texts, and each one raises cellChanged; showing_ keeps those from being
    // read back as edits.
    connect(grid, &QTableWidget::cellChanged, this, [this, q] {
        if (!showing_)
            takeCurveGrid(q);
    });
    auto *buttons = new QHBoxLayout;
    auto *plus = new QPushButton(QStringLiteral("+"), page);
    plus->setObjectName(QString::fromLatin1(PlusNames[q - 1]));
    plus->setAccessibleName(name + QStringLiteral(": add a row"));
    plus->setToolTip(QStringLiteral("Add a row below the selected one"));
    auto *minus = new QPushButton(QStringLiteral("\u2212"), page);
    minus->setObjectName(QString::fromLatin1(MinusNames[q - 1]));
    minus->setAccessibleName(name + QStringLiteral(": remove the row"));
    minus->setToolTip(QStringLiteral("Remove the selected row"));
    auto *ok = new QPushButton(QStringLiteral("OK"), page);
    ok->setObjectName(QStringLiteral("btnOK") + name);
    ok->setAccessibleName(name + QStringLiteral(": save the curve"));
    plusButtons[size_t(q - 1)] = plus;
    minusButtons[size_t(q - 1)] = minus;
    okButtons[size_t(q - 1)] = ok;
    for (QPushButton *b : { plus, minus, ok })
        buttons->addWidget(b);
    left->addLayout(buttons);
    connect(plus, &QPushButton::clicked, this, [this, q] {
        // The table's text is copied into the grid first, so adding the row and redrawing the
        // table from the grid keeps what was typed.
        takeCurveGrid(q);
        control_.curves().grid(q).addRow(curveGrids[size_t(q - 1)]->currentRow());
        showCurveGrid(q);
    });
    connect(minus, &QPushButton::clicked, this, [this, q] {
        takeCurveGrid(q);
        control_.curves().grid(q).removeRow(curveGrids[size_t(q - 1)]->currentRow());
        showCurveGrid(q);
    });
    connect(ok, &QPushButton::clicked, this, [this, q] {
        takeCurveGrid(q);
        // SaveCurve receives the grid as just copied from the table; showCurveGrid then shows the
        // state that saving leaves.
        control_.SaveCurve(db_, q);
        showCurveGrid(q);
    });

    auto *colours = new QGroupBox(QStringLiteral("Color"), page);
    colours->setObjectName(QString::fromLatin1(GroupNames[q - 1]));
    colours->setAccessibleName(name + QStringLiteral(" colours"));
    auto *coloursLayout = new QGridLayout(colours);
    for (int i = 1; i <= PressControl::ColourItems; ++i) {
        auto *box = new QCheckBox(QString::number(i), colours);
        box->setObjectName(QStringLiteral("%1Item%2").arg(QString::fromLatin1(GroupNames[q - 1])).arg(i));
        box->setAccessibleName(name + QStringLiteral(" colour %1").arg(i));
        coloursLayout->addWidget(box, 0, i - 1);
        // The colour item is one setting shared by all three pages. showCurves sets box i on every
        // page from colourItem(i), so ticking it on one page ticks it on the others.
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) {
            if (showing_)
                return;
            // The third argument is the curve page on top, or 0 when none is.
            control_.setColourItem(i, on, curvePageShown());
            showCurves();
        });
    }
    colourGroups[size_t(q - 1)] = colours;
    left->addWidget(colours);
    layout->addLayout(left, 1);

    auto *chart = new QChart;
    chart->legend()->hide();
    auto *x = new QValueAxis;
    x->setTitleText(QStringLiteral("Density (1/100)"));
    auto *y = new QValueAxis;
    y->setTitleText(QStringLiteral("Position"));
    // Viscosity curves use -100 to 100 on both axes; anilox and cylinder use -30 to 30 for density
    // and -20 to 20 for position.
    const int xRange = q == 3 ? 100 : 30;
    const int yRange = q == 3 ? 100 : 20;
    x->setRange(-xRange, xRange);
    y->setRange(-yRange, yRange);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    auto *series = new QLineSeries;
    series->setObjectName(QString::fromLatin1(SeriesNames[q - 1]));
    series->setPointsVisible(true);
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
    curveSeries_[size_t(q - 1)] = series;
    auto *view = new QChartView(chart, page);
    view->setAccessibleName(name + QStringLiteral(" curve chart"));
    view->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(view, 2);
    return page;
}

QWidget *TFrmControl::buildInterface()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsInterface"));
    auto *layout = new QVBoxLayout(page);
    pageInterface = new QTabWidget(page);
    pageInterface->setObjectName(QStringLiteral("pageInterface"));
    pageInterface->setAccessibleName(QStringLiteral("Press channel"));
    auto *serial = new QWidget;
    serial->setObjectName(QStringLiteral("tsSerial"));
    auto *serialLayout = new QVBoxLayout(serial);
    portState = new QLabel(serial);
    portState->setObjectName(QStringLiteral("lPortState"));
    portState->setAccessibleName(QStringLiteral("Serial port state"));
    serialLayout->addWidget(portState);
    memoSend = new QPlainTextEdit(serial);
    memoSend->setObjectName(QStringLiteral("memoSend"));
    memoSend->setAccessibleName(QStringLiteral("Send list"));
    memoSend->setReadOnly(true);
    serialLayout->addWidget(memoSend, 1);
    pageInterface->addTab(serial, QStringLiteral("Serial"));
    // The Ethernet link carries no data: its page is never shown.
    auto *ethernet = new QWidget;
    ethernet->setObjectName(QStringLiteral("tsEthernetIP"));
    pageInterface->addTab(ethernet, QStringLiteral("Ethernet/IP"));
    pageInterface->setTabVisible(1, false);
    layout->addWidget(pageInterface);
    return page;
}

void TFrmControl::open()
{
    // Saved geometry is restored only when the window is not yet on screen, so opening it again
    // just brings it to the front.
    if (!isVisible()) {
        WindowState(store_).restore(*this);
        show();
    }
    raise();
    activateWindow();
}

void TFrmControl::showEvent(QShowEvent *event)
{
    // Each time the window appears, the chart is refreshed for the selected cell and the curves
    // are reloaded from the database. Page visibility is then decided again from the options
    // callback, or from a default ControlScreenOptions when there is no callback.
    control_.RefreshChart(control_.selectedColumn(), control_.selectedRow());
    const ControlScreenOptions options = options_ ? options_() : ControlScreenOptions {};
    control_.LoadCurves(db_);
    for (int q = 1; q <= 3; ++q)
        PageControl->setTabVisible(PageControl->indexOf(curvePages_[size_t(q - 1)]),
            options.quantityControl[size_t(q - 1)] && !options.densitiesOnly);
    PageControl->setTabVisible(PageControl->indexOf(monitorPage_), !options.densitiesOnly);
    PageControl->setCurrentWidget(options.densitiesOnly ? interfacePage_ : monitorPage_);
    pageInterface->setCurrentIndex(0);
    for (int q = 0; q < 3; ++q)
        monitorLines_[size_t(q)]->setVisible(options.quantityControl[size_t(q)] && !options.densitiesOnly);
    showMonitor();
    showCurves();
    showSendList();
    QWidget::showEvent(event);
}

void TFrmControl::closeEvent(QCloseEvent *event)
{
    WindowState(store_).save(*this);
    QWidget::closeEvent(event);
}

void TFrmControl::showMonitor()
{
    showing_ = true;
    // PressControl numbers monitor rows from 1; the table row is one less.
    for (int row = 1; row <= PressControl::MonitorRows; ++row)
        for (int column = 0; column < PressControl::MonitorColumns; ++column) {
            const PressControl::Cell &cell = control_.cell(row, column);
            QTableWidgetItem *shown = item(sgControl, row - 1, column);
            shown->setText(cell.text);
            shown->setBackground(cell.amber ? QColor(255, 191, 0) : QColor(Qt::white));
        }
    const PressControl::MonitorView &view = control_.monitor();
    showHistory(monitorLines_[0], view.anilox);
    showHistory(monitorLines_[1], view.cylinder);
    showHistory(monitorLines_[2], view.viscosity);
    // When the view reports nothing shown, the chart background turns grey instead of taking the
    // view's colour.
    monitorChart_->setBackgroundBrush(view.shown ? view.colour : QColor(192, 192, 192));
    // The axes follow the points shown.
    qint64 first = 0;
    qint64 last = 0;
    int low = 0;
    int high = 1;
    bool any = false;
    for (const PressControl::History *h : { &view.anilox, &view.cylinder, &view.viscosity })
        for (const PressControl::HistoryPoint &p : *h) {
            const qint64 at = p.at.toMSecsSinceEpoch();
            // The first point seeds all four bounds and later points widen them, so the starting
            // value of high is always replaced.
            first = any ? std::min(first, at) : at;
            last = any ? std::max(last, at) : at;
            low = any ? std::min(low, p.value) : p.value;
            high = any ? std::max(high, p.value) : p.value;
            any = true;
        }
    // Values 3 and 12 give a value axis from -2 to 17. A single point at time t gives a time axis
    // from t to t + 1000 ms, since the end is kept at least one second after the start. With no
    // points, the axes keep their last range.
    if (any) {
        const auto axes = monitorChart_->axes();
        for (QAbstractAxis *axis : axes) {
            if (auto *time = qobject_cast<QDateTimeAxis *>(axis))
                time->setRange(QDateTime::fromMSecsSinceEpoch(first),
                    QDateTime::fromMSecsSinceEpoch(std::max(last, first + 1000)));
            else if (auto *values = qobject_cast<QValueAxis *>(axis))
                values->setRange(low - 5, high + 5);
        }
    }
    showing_ = false;
}

void TFrmControl::showCurves()
{
    for (int q = 1; q <= 3; ++q)
        showCurveGrid(q);
    // showCurveGrid clears showing_ when it returns, so it is raised again for the checkboxes.
    showing_ = true;
    for (int q = 0; q < 3; ++q)
        for (int i = 1; i <= PressControl::ColourItems; ++i)
            if (auto *box = colourGroups[size_t(q)]->findChild<QCheckBox *>(
                    QStringLiteral("%1Item%2").arg(QString::fromLatin1(GroupNames[q])).arg(i)))
                box->setChecked(control_.colourItem(i));
    showing_ = false;
}

void TFrmControl::showCurveGrid(int q)
{
    showing_ = true;
    const CurveGrid &grid = control_.curves().grid(q);
    QTableWidget *table = curveGrids[size_t(q - 1)];
    // The selected row is kept across the redraw, moved up to the last row when rows were removed.
    const int selected = table->currentRow();
    table->setRowCount(grid.rowCount());
    for (int r = 0; r < grid.rowCount(); ++r) {
        const CurveGrid::Row &row = grid.row(r);
        QTableWidgetItem *number = item(table, r, 0);
        number->setText(QString::number(CurveGrid::number(r)));
        // The number column is computed by CurveGrid and cannot be edited; only density and
        // position are taken back.
        number->setFlags(number->flags() & ~Qt::ItemIsEditable);
        item(table, r, 1)->setText(row.dens);
        item(table, r, 2)->setText(row.pos);
        // Invalid density or position cells turn red.
        item(table, r, 1)->setBackground(row.densValid ? QColor(Qt::white) : QColor(Qt::red));
        item(table, r, 2)->setBackground(row.posValid ? QColor(Qt::white) : QColor(Qt::red));
    }
    if (selected >= 0)
        table->setCurrentCell(std::min(selected, grid.rowCount() - 1), 1);
    QList<QPointF> points;
    // The chart draws the series of quantity q, with density on x and position on y.
    for (const CurvePoint &p : control_.curves().series(q))
        points.append({ double(p.dens), double(p.pos) });
    curveSeries_[size_t(q - 1)]->replace(points);
    showing_ = false;
}

void TFrmControl::takeCurveGrid(int q)
{
    CurveGrid &grid = control_.curves().grid(q);
    QTableWidget *table = curveGrids[size_t(q - 1)];
    // Only rows present in both the grid and the table are copied, and only columns 1 and 2; a
    // cell with no item is taken as empty text.
    for (int r = 0; r < grid.rowCount() && r < table->rowCount(); ++r)
        for (int column = 1; column <= 2; ++column)
            grid.setCell(r, column, table->item(r, column) ? table->item(r, column)->text() : QString());
}

void TFrmControl::showSendList()
{
    QStringList lines;
    // Each queued line is shown as Latin-1 text, one per row, without the line end that sending
    // adds.
    for (const QByteArray &line : serial_.sendList())
        lines << QString::fromLatin1(line);
    memoSend->setPlainText(lines.join(QLatin1Char('\n')));
    // The label names the configured device whether or not the port is open.
    portState->setText(serial_.isOpen() ? QStringLiteral("Port %1 open").arg(serial_.options().device)
                                        : QStringLiteral("Port %1 not open").arg(serial_.options().device));
}

int TFrmControl::curvePageShown() const
{
    // Returns 1 to 3 for the curve page on top, or 0 when the Monitor or Interface page is on top.
    for (int q = 1; q <= 3; ++q)
        if (PageControl->currentWidget() == curvePages_[size_t(q - 1)])
            return q;
    return 0;
}

} // namespace tintor
