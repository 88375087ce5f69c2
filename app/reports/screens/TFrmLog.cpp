/*
 * Shows the job log in five read-only grids spread over tabs, together with the bar that starts
 * the report and the export. Changes in the log only mark the window dirty; the actual refresh
 * runs later on the event loop and only while the window is visible, and showEvent always
 * refreshes. The export service's signals drive the progress bar, the Cancel button and the status
 * text, and the Export button turns into a retry when the service allows one. The selected tab is
 * read from the settings on show and written back on close.
 */
#include "TFrmLog.h"

#include "JobExport.h"
#include "JobLog.h"
#include "ReportButtons.h"
#include "Settings.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace tintor
{

namespace
{

// Builds a grid with no edit triggers and no row header, where the last column takes up the
// remaining width.
QTableWidget *grid(const QString &name, const QString &accessible, QWidget *parent)
{
    auto *t = new QTableWidget(parent);
    t->setObjectName(name);
    t->setAccessibleName(accessible);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->setVisible(false);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

QColor swatch(uint32_t colour)
{
    // The lowest byte is red, the next byte green and the next one blue; any higher byte is
    // ignored.
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

} // namespace

TFrmLog::TFrmLog(JobLog &log, JobExportService &exports, RegistryStore &settings, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , log_(log)
    , exports_(exports)
    , settings_(settings)
{
    setObjectName(QStringLiteral("TFrmLog"));
    setWindowTitle(QStringLiteral("Tintor - Logfiles"));
    setAccessibleName(windowTitle());
    auto *layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setAccessibleName(QStringLiteral("Log pages"));
    layout->addWidget(PageControl, 1);

    auto *statistics = new QWidget(PageControl);
    auto *statisticsLayout = new QVBoxLayout(statistics);
    auto *references = new QGroupBox(QStringLiteral("References"), statistics);
    references->setAccessibleName(QStringLiteral("References"));
    auto *referencesLayout = new QVBoxLayout(references);
    sgRef = grid(QStringLiteral("sgRef"), QStringLiteral("References"), references);
    referencesLayout->addWidget(sgRef);
    auto *measures = new QGroupBox(QStringLiteral("Measures"), statistics);
    measures->setAccessibleName(QStringLiteral("Measures"));
    auto *measuresLayout = new QVBoxLayout(measures);
    TotalDistanceLabel = new QLabel(QStringLiteral("-"), measures);
    TotalDistanceLabel->setObjectName(QStringLiteral("TotalDistanceLabel"));
    TotalDistanceLabel->setAccessibleName(QStringLiteral("Total distance"));
    measuresLayout->addWidget(TotalDistanceLabel);
    sgColors = grid(QStringLiteral("sgColors"), QStringLiteral("Measures"), measures);
    measuresLayout->addWidget(sgColors);
    statisticsLayout->addWidget(references, 1);
    statisticsLayout->addWidget(measures, 1);
    PageControl->addTab(statistics, QStringLiteral("Statistics"));
    sgEvents = grid(QStringLiteral("sgEvents"), QStringLiteral("Events"), PageControl);
    PageControl->addTab(sgEvents, QStringLiteral("Events"));
    sgAlarms = grid(QStringLiteral("sgAlarms"), QStringLiteral("Alarms"), PageControl);
    PageControl->addTab(sgAlarms, QStringLiteral("Alarms"));
    sgSettings = grid(QStringLiteral("sgSettings"), QStringLiteral("Settings"), PageControl);
    PageControl->addTab(sgSettings, QStringLiteral("Settings"));

    auto *bar = new QHBoxLayout;
    btnReport = addBarButton(this, bar, QStringLiteral("btnReport"), QStringLiteral("Report"));
    btnExport = addBarButton(this, bar, QStringLiteral("btnExport"), QStringLiteral("Export"));
    lExport = new QLabel(this);
    lExport->setObjectName(QStringLiteral("lExport"));
    lExport->setAccessibleName(QStringLiteral("Export state"));
    lExport->setWordWrap(true);
    bar->addWidget(lExport, 1);
    ExportProgress = new QProgressBar(this);
    ExportProgress->setObjectName(QStringLiteral("ExportProgress"));
    ExportProgress->setAccessibleName(QStringLiteral("Export progress"));
    ExportProgress->setRange(0, 100);
    ExportProgress->hide();
    bar->addWidget(ExportProgress);
    btnCancel = addBarButton(this, bar, QStringLiteral("btnCancel"), QStringLiteral("Cancel"));
    btnCancel->setAccessibleDescription(QStringLiteral("Stops the running export"));
    btnCancel->hide();
    btnClose = addBarButton(this, bar, QStringLiteral("btnClose"), QStringLiteral("Close"));
    layout->addLayout(bar);

    connect(btnReport, &QPushButton::clicked, this, &TFrmLog::btnReportClick);
    connect(btnExport, &QPushButton::clicked, this, &TFrmLog::btnExportClick);
    connect(btnCancel, &QPushButton::clicked, &exports_, &JobExportService::cancel);
    connect(btnClose, &QPushButton::clicked, this, &TFrmLog::btnCloseClick);
    connect(&log_, &JobLog::changed, this, [this] {
        // While a refresh is pending or the window is hidden, dirty_ stays true, so a burst of
        // changes schedules only one deferred refresh.
        if (dirty_)
            return;
        dirty_ = true;
        // one refresh for a burst of rows
        QTimer::singleShot(0, this, [this] {
            // A hidden window does not refresh here and dirty_ stays set; the next showEvent
            // refreshes it and clears the flag.
            if (isVisible())
                refresh();
        });
    });
    connect(&exports_, &JobExportService::started, this, [this] {
        ExportProgress->setValue(0);
        ExportProgress->show();
        btnCancel->show();
        lExport->setText(QStringLiteral("Exporting ..."));
    });
    connect(&exports_, &JobExportService::progressChanged, ExportProgress, &QProgressBar::setValue);
    connect(&exports_, &JobExportService::finished, this, [this](const ExportOutcome &outcome) {
        ExportProgress->hide();
        btnCancel->hide();
        // Cancelled is checked first, then success with both file paths, and otherwise every
        // problem is shown on its own line.
        if (outcome.cancelled)
            lExport->setText(QStringLiteral("Export cancelled"));
        else if (outcome.ok())
            lExport->setText(
                QStringLiteral("Exported: %1, %2").arg(outcome.paths.pdfFile, outcome.paths.csvFile));
        else
            lExport->setText(outcome.problems.join(QLatin1Char('\n')));
        // The accessible name follows the caption, as addBarButton set it up.
        btnExport->setText(exports_.canRetry() ? QStringLiteral("Retry export") : QStringLiteral("Export"));
        btnExport->setAccessibleName(btnExport->text());
    });
    move(0, 0);
    resize(1024, 768);
}

void TFrmLog::fill(QTableWidget *table, const LogGrid &g, int columns, bool swatches)
{
    // Updates are switched off so the table is not repainted once for each item that is set.
    table->setUpdatesEnabled(false);
    table->setColumnCount(columns);
    // Headers beyond the shown column count are dropped.
    table->setHorizontalHeaderLabels(g.header.mid(0, columns));
    table->setRowCount(static_cast<int>(g.rows.size()));
    const JobLogData *data = nullptr;
    JobLogData snapshot;
    if (swatches) {
        // Only the grids with swatches take a snapshot of the log; the swatch of row r colours
        // cell 0 of row r, and rows beyond the swatch list stay uncoloured.
        snapshot = log_.snapshot();
        data = &snapshot;
    }
    for (int r = 0; r < g.rows.size(); ++r) {
        for (int c = 0; c < columns; ++c) {
            // A row shorter than the column count gets empty cells, because value() returns an
            // empty string past the end.
            auto *item = new QTableWidgetItem(g.rows[r].value(c));
            if (c == 0 && data && r < data->swatches.size())
                item->setBackground(swatch(data->swatches[r]));
            table->setItem(r, c, item);
        }
    }
    table->setUpdatesEnabled(true);
}

void TFrmLog::refresh()
{
    // The flag is cleared first so that a log change during the fill schedules a new refresh.
    dirty_ = false;
    fill(sgRef, log_.references(), ReferenceCells, true);
    // One column less than MeasureCells, so the last cell of each statistics row is not shown.
    fill(sgColors, log_.measures(), MeasureCells - 1, true);
    fill(sgEvents, log_.events(), 4, false);
    fill(sgAlarms, log_.alarms(), 5, false);
    fill(sgSettings, log_.settings(), 4, false);
    const QString distance = log_.snapshot().totalDistance;
    TotalDistanceLabel->setText(distance.isEmpty() ? QStringLiteral("-") : distance);
}

void TFrmLog::btnReportClick()
{
    log_.ExportAndReport(false, true);
}

void TFrmLog::btnExportClick()
{
    // After a failed export the button repeats it; otherwise it starts a new export of the log.
    if (exports_.canRetry())
        exports_.retry();
    else
        log_.ExportAndReport(true, false);
}

void TFrmLog::btnCloseClick()
{
    close();
}

void TFrmLog::showEvent(QShowEvent *event)
{
    // The stored tab index is clamped to the existing tabs, e.g. 7 with four tabs gives the last
    // tab.
    PageControl->setCurrentIndex(
        std::clamp(Settings(settings_).logpagecontrol(), 0, PageControl->count() - 1));
    refresh();
    QWidget::showEvent(event);
}

void TFrmLog::closeEvent(QCloseEvent *event)
{
    // Saved on every close so that the next show opens the same tab.
    Settings(settings_).setLogpagecontrol(PageControl->currentIndex());
    QWidget::closeEvent(event);
}

} // namespace tintor
