/*
 * Builds and runs the service window: five tabbed pages, a status bar with one label per
 * ServiceStatusBar panel, and one PaneFeed for each head-link text pane. The constructor builds
 * the widgets, then wires the HeadService's status and head-presence signals, and seeds both with
 * their current values. showEvent loads the ServiceTables, fills the trigger and strip grids and
 * starts the 250 ms pane timer. closeEvent may save modified triggers, then stops the timer and
 * stores the page and the window geometry. While the code fills a grid it sets filling_, so the
 * grid's cellChanged signals do not write the same text back into the tables.
 */
#include "TFrmService.h"

#include "HeadService.h"
#include "MeasurementPages.h"
#include "OperatorDialogs.h"
#include "PaneFeed.h"
#include "ProgramContext.h"
#include "Settings.h"
#include "WindowState.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>

namespace tintor
{

namespace
{

// Pixel widths of the status labels, in the order of StatusNames; build indexes both arrays by
// panel number up to ServiceStatusBar::PanelCount.
constexpr int StatusWidths[] = { 80, 160, 140, 380, 80, 50 };
const char *const StatusNames[] = { "Device", "Link", "Last flush of the measurement table",
    "Measurement table", "Web speed", "Repeat frequency" };

// Creates a read-only text pane owned by its Qt parent; the object name and accessible name let
// tests and assistive tools find it.
QPlainTextEdit *pane(QWidget *parent, const QString &name, const QString &accessible)
{
    auto *p = new QPlainTextEdit(parent);
    p->setObjectName(name);
    p->setAccessibleName(accessible);
    p->setReadOnly(true);
    return p;
}

} // namespace

// store_ is declared before tables_, so it is built before tables_ receives it; unit() == 1 is the
// same inch test that showEvent repeats on every show.
TFrmService::TFrmService(const ProgramContext &context, HeadService &heads, QSqlDatabase db, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , context_(context)
    , heads_(heads)
    , store_(std::move(db))
    , tables_(store_, context.settings().unit() == 1)
{
    setObjectName(QStringLiteral("FrmService"));
    setWindowTitle(QStringLiteral("Tintor - Service"));
    setAccessibleName(windowTitle());
    setMinimumSize(MinWidth, MinHeight);
    // build must come first: the page index, showStatus and showHeadPresence all use widgets it
    // creates.
    build();
    // The page the window was left on.
    const int page = context_.settings().servicepageindex();
    // A stored index outside the tabs, such as -1 or one past the last page, is ignored and the
    // first page stays current.
    if (page >= 0 && page < PageControl->count())
        PageControl->setCurrentIndex(page);
    connect(&heads_.status(), &ServiceStatusBar::textChanged, this, &TFrmService::showStatus);
    connect(&heads_.protocol(), &HeadProtocol::headPresenceChanged, this, &TFrmService::showHeadPresence);
    // The signals report only later changes, so the panels and head labels are filled once with
    // the present state.
    for (int p = 0; p < ServiceStatusBar::PanelCount; ++p)
        showStatus(p, heads_.status().text(p));
    for (int h = 0; h < HeadPositions; ++h)
        showHeadPresence(h, heads_.protocol().headPresent(h));
    // The timer is only set up here; showEvent starts it and closeEvent stops it, so the panes are
    // not refreshed while the window is hidden.
    paneTimer_.setInterval(250);
    connect(&paneTimer_, &QTimer::timeout, this, &TFrmService::refreshPanes);
}

TFrmService::~TFrmService() = default;

// Falls back to the built-in Latin-1 text when the context has no message for the number, for
// example an empty text for 252.
QString TFrmService::message(int number, const char *fallback) const
{
    const QString text = context_.message(number);
    return text.isEmpty() ? QString::fromLatin1(fallback) : text;
}

QPushButton *TFrmService::button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

void TFrmService::build()
{
    auto *layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setAccessibleName(QStringLiteral("Service pages"));
    layout->addWidget(PageControl, 1);

    PageControl->addTab(buildSerialPage(), QStringLiteral("Serial Data"));
    // The Debug page is built here because it holds only the one pane.
    auto *debugPage = new QWidget;
    auto *debugLayout = new QVBoxLayout(debugPage);
    memoDebug = pane(debugPage, QStringLiteral("memoDebug"), QStringLiteral("Frames at standstill"));
    debugLayout->addWidget(memoDebug);
    PageControl->addTab(debugPage, QStringLiteral("Debug"));
    PageControl->addTab(buildDatabasePage(), QStringLiteral("Database"));
    PageControl->addTab(buildStripPage(), QStringLiteral("Strip"));
    PageControl->addTab(buildTriggerPage(), QStringLiteral("Trigger"));
    // The records are read when the page is shown, not while the window is elsewhere.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int page) {
        // addTab and the constructor's setCurrentIndex also emit currentChanged before the window
        // is shown; the isVisible test skips those, and showEvent does the first load.
        if (page == DatabasePage && isVisible())
            loadMeasurements(measurementPage_);
    });

    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(false);
    for (int p = 0; p < ServiceStatusBar::PanelCount; ++p) {
        auto *label = new QLabel(bar);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(p));
        label->setAccessibleName(QString::fromLatin1(StatusNames[p]));
        label->setFixedWidth(StatusWidths[p]);
        label->setFrameShape(QFrame::StyledPanel);
        bar->addWidget(label);
        statusPanels[static_cast<size_t>(p)] = label;
    }
    layout->addWidget(bar);

    // The feeds are made after every page is built, because the views they write to exist only
    // from then on.
    const std::pair<LineModel *, QPlainTextEdit *> panes[] = {
        { &heads_.protocol().RxMemo(), RxMemo },
        { &heads_.protocol().ServiceMemo(), ServiceMemo },
        { &heads_.protocol().memoDebug(), memoDebug },
    };
    for (const auto &[model, view] : panes)
        feeds_.push_back(std::make_unique<PaneFeed>(*model, *view));
    for (int h = 0; h < HeadPositions; ++h)
        feeds_.push_back(
            std::make_unique<PaneFeed>(heads_.protocol().MKMemo(h), *MKMemo[static_cast<size_t>(h)]));
}

QWidget *TFrmService::buildSerialPage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    for (int h = 0; h < HeadPositions; ++h) {
        auto *image = new QLabel(QStringLiteral("Head %1").arg(h + 1), page);
        // The fourth label is named "Imghead4" while the others use "ImgHead"; a lookup by object
        // name must use these names exactly.
        image->setObjectName(h == 3 ? QStringLiteral("Imghead4") : QStringLiteral("ImgHead%1").arg(h + 1));
        image->setAlignment(Qt::AlignCenter);
        image->setMinimumHeight(24);
        // Auto-fill lets the palette colour set in showHeadPresence paint the label's background.
        image->setAutoFillBackground(true);
        ImgHead[static_cast<size_t>(h)] = image;
        grid->addWidget(image, 0, h);
        auto *memo
            = pane(page, QStringLiteral("MK%1Memo").arg(h), QStringLiteral("Frames of head %1").arg(h + 1));
        MKMemo[static_cast<size_t>(h)] = memo;
        grid->addWidget(memo, 1, h);
    }
    ServiceMemo = pane(page, QStringLiteral("ServiceMemo"), QStringLiteral("Service messages"));
    RxMemo = pane(page, QStringLiteral("RxMemo"), QStringLiteral("Received lines"));
    grid->addWidget(ServiceMemo, 2, 0, 1, 3);
    grid->addWidget(RxMemo, 2, 3);
    // The per-head frame panes get three parts of the height for every two parts that the service
    // and received panes get.
    grid->setRowStretch(1, 3);
    grid->setRowStretch(2, 2);
    auto *buttons = new QHBoxLayout;
    btnConnect = button(page, QStringLiteral("btnConnect"), QStringLiteral("Connect"));
    btnConnect->setAccessibleName(QStringLiteral("Connect"));
    btnTest = button(page, QStringLiteral("btnTest"), QStringLiteral("Test"));
    btnTest->setAccessibleName(QStringLiteral("Move head 62 to position 3"));
    // The Test button stays connected while hidden, so a call to show() is enough to bring it into
    // use.
    btnTest->hide();
    buttons->addWidget(btnConnect);
    buttons->addWidget(btnTest);
    buttons->addStretch(1);
    grid->addLayout(buttons, 3, 0, 1, 4);
    connect(btnConnect, &QPushButton::clicked, this, [this] { heads_.protocol().Connect(); });
    connect(btnTest, &QPushButton::clicked, this, [this] { heads_.testButtonClick(); });
    return page;
}

QWidget *TFrmService::buildDatabasePage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    dgMeas = new QTableWidget(0, 0, page);
    dgMeas->setObjectName(QStringLiteral("dgMeas"));
    dgMeas->setAccessibleName(QStringLiteral("Measurement records"));
    dgMeas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgMeas->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgMeas->setSelectionMode(QAbstractItemView::SingleSelection);
    dgMeas->verticalHeader()->hide();
    layout->addWidget(dgMeas, 1);
    auto *buttons = new QHBoxLayout;
    lMeasInfo = new QLabel(page);
    lMeasInfo->setObjectName(QStringLiteral("lMeasInfo"));
    lMeasInfo->setAccessibleName(QStringLiteral("Measurement table"));
    btnMeasNewer = button(page, QStringLiteral("btnMeasNewer"), QStringLiteral("Newer"));
    btnMeasNewer->setAccessibleName(QStringLiteral("Newer records"));
    btnMeasOlder = button(page, QStringLiteral("btnMeasOlder"), QStringLiteral("Older"));
    btnMeasOlder->setAccessibleName(QStringLiteral("Older records"));
    btnMeasRefresh = button(page, QStringLiteral("btnMeasRefresh"), QStringLiteral("Refresh"));
    btnMeasRefresh->setAccessibleName(QStringLiteral("Read the records again"));
    buttons->addWidget(lMeasInfo, 1);
    for (QPushButton *b : { btnMeasNewer, btnMeasOlder, btnMeasRefresh })
        buttons->addWidget(b);
    layout->addLayout(buttons);
    // Page 0 holds the newest records, so Newer steps down; loadMeasurements clamps a step below 0
    // back to 0.
    connect(btnMeasNewer, &QPushButton::clicked, this, [this] { loadMeasurements(measurementPage_ - 1); });
    connect(btnMeasOlder, &QPushButton::clicked, this, [this] { loadMeasurements(measurementPage_ + 1); });
    connect(btnMeasRefresh, &QPushButton::clicked, this, [this] { loadMeasurements(measurementPage_); });
    return page;
}

void TFrmService::loadMeasurements(int page)
{
    // Without a measurement table provider, Read gets an empty path; a negative page is clamped to
    // 0 before reading.
    const MeasurementPages::Page read
        = MeasurementPages::Read(measurementTable_ ? measurementTable_() : QString(), std::max(0, page));
    // The page that was actually read becomes current, so the Newer and Older buttons step from
    // it.
    measurementPage_ = read.page;
    // clear() removes the old items and headers before the grid takes the new column and row
    // counts.
    dgMeas->clear();
    dgMeas->setColumnCount(int(read.columns.size()));
    dgMeas->setHorizontalHeaderLabels(read.columns);
    dgMeas->setRowCount(int(read.rows.size()));
    for (int r = 0; r < int(read.rows.size()); ++r)
        for (int c = 0; c < read.rows[size_t(r)].size(); ++c)
            dgMeas->setItem(r, c, new QTableWidgetItem(read.rows[size_t(r)][c]));
    const QString summary = MeasurementPages::Summary(read);
    lMeasInfo->setText(summary);
    lMeasInfo->setAccessibleDescription(summary);
    // For example, 3 pages with page 2 shown enables Newer and disables Older, since 2 + 1 < 3
    // fails; a failed read disables both.
    btnMeasNewer->setEnabled(read.ok && read.page > 0);
    btnMeasOlder->setEnabled(read.ok && read.page + 1 < read.pages);
}

QWidget *TFrmService::buildStripPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    dbStrip = new QTableWidget(0, ServiceTables::StripColumns, page);
    dbStrip->setObjectName(QStringLiteral("dbStrip"));
    dbStrip->setAccessibleName(QStringLiteral("Strips"));
    dbStrip->setHorizontalHeaderLabels(ServiceTables::stripHeaders());
    dbStrip->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbStrip->setSelectionMode(QAbstractItemView::SingleSelection);
    dbStrip->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    layout->addWidget(dbStrip, 1);
    auto *buttons = new QHBoxLayout;
    btnAddStrip = button(page, QStringLiteral("btnAddStrip"), QStringLiteral("Add"));
    btnAddStrip->setAccessibleName(QStringLiteral("Add strip"));
    btnDeleteStrip = button(page, QStringLiteral("btnDeleteStrip"), QStringLiteral("Delete"));
    btnDeleteStrip->setAccessibleName(QStringLiteral("Delete strip"));
    btnCloseStrip = button(page, QStringLiteral("btnCloseStrip"), QStringLiteral("Close"));
    btnCloseStrip->setAccessibleName(QStringLiteral("Close the service window"));
    for (QPushButton *b : { btnAddStrip, btnDeleteStrip, btnCloseStrip })
        buttons->addWidget(b);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(btnAddStrip, &QPushButton::clicked, this, &TFrmService::btnAddStripClick);
    connect(btnDeleteStrip, &QPushButton::clicked, this, &TFrmService::btnDeleteStripClick);
    // Close runs closeEvent, so unsaved trigger edits are offered for saving there too.
    connect(btnCloseStrip, &QPushButton::clicked, this, &QWidget::close);
    // Each user edit reaches stripCellChanged; loadStripGrid's own writes are skipped through
    // filling_.
    connect(dbStrip, &QTableWidget::cellChanged, this, &TFrmService::stripCellChanged);
    return page;
}

QWidget *TFrmService::buildTriggerPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    sgTrigger = new QTableWidget(0, TriggerGridModel::Columns, page);
    sgTrigger->setObjectName(QStringLiteral("sgTrigger"));
    sgTrigger->setAccessibleName(QStringLiteral("Triggers"));
    sgTrigger->setSelectionMode(QAbstractItemView::SingleSelection);
    sgTrigger->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    layout->addWidget(sgTrigger, 1);
    auto *buttons = new QHBoxLayout;
    btnAddTrigger = button(page, QStringLiteral("btnAddTrigger"), QStringLiteral("Add"));
    btnAddTrigger->setAccessibleName(QStringLiteral("Add trigger"));
    btnDeleteTrigger = button(page, QStringLiteral("btnDeleteTrigger"), QStringLiteral("Delete"));
    btnDeleteTrigger->setAccessibleName(QStringLiteral("Delete trigger"));
    btnSaveTrigger = button(page, QStringLiteral("btnSaveTrigger"), QStringLiteral("Save"));
    btnSaveTrigger->setAccessibleName(QStringLiteral("Save triggers"));
    for (QPushButton *b : { btnAddTrigger, btnDeleteTrigger, btnSaveTrigger })
        buttons->addWidget(b);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(btnAddTrigger, &QPushButton::clicked, this, &TFrmService::btnAddTriggerClick);
    connect(btnDeleteTrigger, &QPushButton::clicked, this, &TFrmService::btnDeleteTriggerClick);
    connect(btnSaveTrigger, &QPushButton::clicked, this, &TFrmService::btnSaveTriggerClick);
    connect(sgTrigger, &QTableWidget::cellChanged, this, &TFrmService::triggerCellChanged);
    return page;
}

void TFrmService::open()
{
    // Geometry is restored only for a hidden window, so opening an already shown window neither
    // moves nor resizes it.
    if (!isVisible())
        WindowState(context_.settingsStore).restore(*this, true);
    show();
    raise();
    activateWindow();
}

void TFrmService::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The unit is read again on every show, so a unit changed elsewhere takes effect the next time
    // the window opens.
    tables_.setInchUnit(context_.settings().unit() == 1);
    if (!tables_.load())
        context_.dialogs.error(tables_.problem());
    loadTriggerGrid();
    loadStripGrid();
    // Each show starts the Database page at its newest records; on other pages the read waits
    // until the page is chosen.
    if (PageControl->currentIndex() == DatabasePage)
        loadMeasurements(0);
    // Refreshed once before the timer starts, so the panes are current at once instead of after
    // the first 250 ms tick.
    refreshPanes();
    paneTimer_.start();
}

void TFrmService::closeEvent(QCloseEvent *event)
{
    // The save is tried only when the triggers changed and the user agrees; a failed save keeps
    // the window open, while a refusal closes it and drops the edits.
    if (tables_.triggers().modified() && context_.dialogs.confirm(message(252, "Save the changes?"))
        && !btnSaveTriggerClick()) {
        event->ignore();
        return;
    }
    // The timer stops, then the current page and the geometry are stored for the next opening.
    paneTimer_.stop();
    Settings settings = context_.settings();
    settings.setServicepageindex(PageControl->currentIndex());
    WindowState(context_.settingsStore).save(*this);
    event->accept();
}

void TFrmService::loadTriggerGrid()
{
    const TriggerGridModel &model = tables_.triggers();
    // setItem emits cellChanged; filling_ keeps those signals from writing the loaded text back
    // into the model.
    filling_ = true;
    sgTrigger->setHorizontalHeaderLabels(model.headers());
    sgTrigger->setRowCount(model.rowCount());
    for (int r = 0; r < model.rowCount(); ++r)
        for (int c = 0; c < TriggerGridModel::Columns; ++c) {
            auto *item = new QTableWidgetItem(model.cell(r, c));
            // Cells that the last validation marked red are shown with a red background.
            if (model.red(r, c))
                item->setBackground(Qt::red);
            sgTrigger->setItem(r, c, item);
        }
    filling_ = false;
}

void TFrmService::loadStripGrid()
{
    const StripGridModel &model = tables_.strips();
    filling_ = true;
    dbStrip->setRowCount(model.rowCount());
    for (int r = 0; r < model.rowCount(); ++r)
        for (int c = 0; c < ServiceTables::StripColumns; ++c) {
            auto *item = new QTableWidgetItem;
            // The enabled column is a checkbox that is not editable as text; every other cell
            // takes the text from stripCell.
            if (c == ServiceTables::StripEnabledColumn) {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
                item->setCheckState(model.rows()[r].enabled ? Qt::Checked : Qt::Unchecked);
            } else {
                item->setText(tables_.stripCell(r, c));
            }
            dbStrip->setItem(r, c, item);
        }
    filling_ = false;
}

void TFrmService::triggerCellChanged(int row, int column)
{
    if (filling_)
        return;
    // Only the model is updated; the grid is not reloaded here, so the red marks stay until the
    // next load.
    tables_.triggers().setCell(row, column, sgTrigger->item(row, column)->text());
}

void TFrmService::stripCellChanged(int row, int column)
{
    if (filling_)
        return;
    QTableWidgetItem *item = dbStrip->item(row, column);
    // The checkbox state becomes "1" or "0", so setStripCell receives text for every column.
    const QString text = column == ServiceTables::StripEnabledColumn
        ? QString::number(item->checkState() == Qt::Checked ? 1 : 0)
        : item->text();
    if (!tables_.setStripCell(row, column, text))
        context_.dialogs.error(tables_.problem());
    // The grid shows what the table holds (a choice that another field held is cleared).
    loadStripGrid();
}

void TFrmService::btnAddTriggerClick()
{
    // When the grid is full, add returns nothing and the click does nothing; otherwise the cursor
    // goes to the new row's first column.
    if (const std::optional<int> row = tables_.triggers().add()) {
        loadTriggerGrid();
        sgTrigger->setCurrentCell(*row, 0);
    }
}

void TFrmService::btnDeleteTriggerClick()
{
    // With no row selected, currentRow() is -1 and nothing happens.
    const int row = sgTrigger->currentRow();
    if (row < 0)
        return;
    // Whether the row may be deleted is checked before the user is asked, so a refused row never
    // gets a question.
    if (!tables_.mayDeleteTrigger(row)) {
        context_.dialogs.error(tables_.problem());
        return;
    }
    if (!context_.dialogs.confirm(tables_.deleteQuestion(message(22, "Delete this trigger?"), row)))
        return;
    if (!tables_.deleteTrigger(row))
        context_.dialogs.error(tables_.problem());
    // The grid is reloaded even after a failed delete, so it shows what the model holds.
    loadTriggerGrid();
}

bool TFrmService::btnSaveTriggerClick()
{
    const bool saved = tables_.saveTriggers();
    // The reload comes before the error dialog, so the cells that validation marked red are
    // already showing; the result tells closeEvent whether it may close.
    loadTriggerGrid();
    if (!saved)
        context_.dialogs.error(tables_.problem());
    return saved;
}

void TFrmService::btnAddStripClick()
{
    const std::optional<int> row = tables_.addStrip();
    if (!row) {
        context_.dialogs.error(tables_.problem());
        return;
    }
    loadStripGrid();
    // The new strip gets the cursor in its name column so the name can be typed straight away.
    dbStrip->setCurrentCell(*row, ServiceTables::StripNameColumn);
}

void TFrmService::btnDeleteStripClick()
{
    const int row = dbStrip->currentRow();
    // The question is asked only when a row is selected, because || stops at a negative row.
    if (row < 0 || !context_.dialogs.confirm(message(186, "Delete this strip?")))
        return;
    if (!tables_.deleteStrip(row))
        context_.dialogs.error(tables_.problem());
    loadStripGrid();
}

void TFrmService::refreshPanes()
{
    for (const std::unique_ptr<PaneFeed> &feed : feeds_)
        feed->refresh();
}

void TFrmService::showStatus(int panel, const QString &text)
{
    // Panel numbers outside the status bar's labels are ignored instead of indexing past
    // statusPanels.
    if (panel < 0 || panel >= ServiceStatusBar::PanelCount)
        return;
    QLabel *label = statusPanels[static_cast<size_t>(panel)];
    label->setText(text);
    label->setAccessibleDescription(text);
}

void TFrmService::showHeadPresence(int position, bool present)
{
    if (position < 0 || position >= HeadPositions)
        return;
    QLabel *image = ImgHead[static_cast<size_t>(position)];
    QPalette palette = image->palette();
    // Green marks a present head and light gray an absent one; the accessible name below says the
    // same in words.
    palette.setColor(QPalette::Window, present ? QColor(Qt::green) : QColor(Qt::lightGray));
    image->setPalette(palette);
    image->setAccessibleName(
        QStringLiteral("Head %1 %2").arg(position + 1).arg(present ? "present" : "absent"));
}

} // namespace tintor
