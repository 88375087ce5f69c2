/*
 * Runs the modal, full-screen window for finding stored jobs. Date, name and memo filters sit on
 * the left; on the right is a grid of SQL results, with buttons to select, delete or view the
 * current job. search turns the filters into a JobList::Filter, and JobList::SearchStatement
 * builds the SQL. runStatement runs it against the database, loads the grid and remembers the
 * statement, so a later opening repeats it. The list object in Services carries out select,
 * delete, view and failure reports. After select and header sorting, the grid is re-queried and
 * the job with the same number is selected again. open goes through prepare, which lays out the
 * memo filters and, on the first opening, runs the first query.
 */
#include "TFrmJobList.h"

#include "LanguageTexts.h"
#include "Settings.h"
#include "Tag.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTime>
#include <QWheelEvent>

namespace tintor
{

namespace
{

// The stored jobs: names with the apostrophe the table stores as a control character; times to the
// second.
class JobListModel final : public QSqlQueryModel
{
public:
    using QSqlQueryModel::QSqlQueryModel;
    // Only displayed text is changed. Edit-role values, which RowColours reads, stay raw.
    QVariant data(const QModelIndex &index, int role) const override
    {
        const QVariant value = QSqlQueryModel::data(index, role);
        if (role != Qt::DisplayRole)
            return value;
        // Column 1 is the job name. Each character with code 1 is shown as an apostrophe.
        if (index.column() == 1)
            return value.toString().replace(QChar(1), QLatin1Char('\''));
        // Columns 3 and 5 hold times. For example, "14:05:09.250" shows as "14:05:09", and a text
        // that does not parse as an ISO time is shown unchanged.
        if (index.column() == 3 || index.column() == 5) {
            const QTime time = QTime::fromString(value.toString(), Qt::ISODateWithMs);
            return time.isValid() ? QVariant(time.toString(QStringLiteral("HH:mm:ss"))) : value;
        }
        return value;
    }
};

// Favourites in black; any other row grey while selected and silver otherwise; the selected row on
// light blue.
class RowColours final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // A row is a favourite when its hidden selected-flag column holds the text "1".
        const bool favourite
            = index.sibling(index.row(), JobList::SelectedColumn).data(Qt::EditRole).toString()
            == QLatin1String("1");
        const bool selected = option->state & QStyle::State_Selected;
        const QColor text = favourite ? QColor(Qt::black)
            : selected                ? QColor(Qt::gray)
                                      : QColor(192, 192, 192);
        option->palette.setColor(QPalette::Text, text);
        // Normal and highlighted text get the same colour, so selecting a row changes only its
        // background.
        option->palette.setColor(QPalette::HighlightedText, text);
        option->palette.setColor(QPalette::Highlight, QColor(166, 202, 240));
    }
};

// The mouse wheel over the grid moves its current row, as the arrow keys do.
class WheelMovesRow final : public QObject
{
public:
    // The filter is parented to the grid, so it is deleted with it. It watches the viewport, where
    // wheel events arrive.
    explicit WheelMovesRow(QTableView *grid)
        : QObject(grid)
        , grid_(grid)
    {
        grid->viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel)
            return QObject::eventFilter(watched, event);
        // Each wheel event moves exactly one row, whatever its size: a positive delta moves up.
        // With no current row (-1), either direction lands on row 0 after the clamp.
        const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
        const int rows = grid_->model() ? grid_->model()->rowCount() : 0;
        if (rows > 0) {
            const int row = std::clamp(grid_->currentIndex().row() + (delta > 0 ? -1 : 1), 0, rows - 1);
            grid_->selectRow(row);
        }
        // Wheel events are consumed even on an empty grid, so the grid itself never scrolls by
        // wheel.
        return true;
    }

private:
    QTableView *grid_;
};

} // namespace

TFrmJobList::TFrmJobList(Services services, QWidget *parent)
    : QDialog(parent)
    , s_(std::move(services))
{
    setWindowTitle(QStringLiteral("Tintor - Job"));
    setObjectName(QStringLiteral("TFrmJobList"));
    setAccessibleName(windowTitle());
    SetTag(this, 1400);
    // The size is fixed, but open shows the window full screen.
    setFixedSize(1024, 768);
    setModal(true);
    build();
}

// Uses the language text for nr, or the translated fallback when there is no texts object or the
// text is empty.
QString TFrmJobList::message(int nr, const char *fallback) const
{
    const QString text = s_.texts ? s_.texts->message(nr) : QString();
    return text.isEmpty() ? tr(fallback) : text;
}

QPushButton *TFrmJobList::button(const QString &name, const QString &caption, int tag)
{
    auto *b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setAccessibleName(caption);
    // A zero tag leaves the button untagged.
    if (tag)
        SetTag(b, tag);
    return b;
}

void TFrmJobList::build()
{
    // Filters on the left.
    auto *selectLabel = new QLabel(tr("Select data"), this);
    SetTag(selectLabel, 1401);
    selectLabel->setGeometry(10, 10, 200, 24);
    cbDate = new QComboBox(this);
    cbDate->setObjectName(QStringLiteral("cbDate"));
    cbDate->setAccessibleName(tr("Date range"));
    // The item's index is saved to settings and passed as the filter's date range. prepare clamps
    // a stored index to these four items, 0 to 3.
    cbDate->addItems(
        { message(25, "All"), message(26, "This month"), message(27, "This week"), message(28, "Date") });
    cbDate->setGeometry(10, 40, 200, 30);
    auto *fromLabel = new QLabel(tr("From"), this);
    SetTag(fromLabel, 1402);
    fromLabel->setGeometry(10, 80, 60, 24);
    cbFrom = new QCheckBox(this);
    cbFrom->setObjectName(QStringLiteral("cbFrom"));
    cbFrom->setAccessibleName(tr("Use the From date"));
    cbFrom->setGeometry(70, 80, 24, 24);
    dtFrom = new QDateEdit(QDate::currentDate(), this);
    dtFrom->setObjectName(QStringLiteral("dtFrom"));
    dtFrom->setAccessibleName(tr("From"));
    dtFrom->setCalendarPopup(true);
    dtFrom->setGeometry(96, 78, 114, 28);
    auto *toLabel = new QLabel(tr("to"), this);
    SetTag(toLabel, 1403);
    toLabel->setGeometry(10, 114, 60, 24);
    cbTo = new QCheckBox(this);
    cbTo->setObjectName(QStringLiteral("cbTo"));
    cbTo->setAccessibleName(tr("Use the to date"));
    cbTo->setGeometry(70, 114, 24, 24);
    dtTo = new QDateEdit(QDate::currentDate(), this);
    dtTo->setObjectName(QStringLiteral("dtTo"));
    dtTo->setAccessibleName(tr("to"));
    dtTo->setCalendarPopup(true);
    dtTo->setGeometry(96, 112, 114, 28);
    auto *jobLabel = new QLabel(tr("Job"), this);
    SetTag(jobLabel, 1407);
    jobLabel->setGeometry(10, 150, 200, 24);
    eJob = new QLineEdit(this);
    eJob->setObjectName(QStringLiteral("eJob"));
    eJob->setAccessibleName(tr("Job name filter"));
    SetTag(eJob, 1406);
    eJob->setGeometry(10, 176, 200, 28);
    memoPanel_ = new QWidget(this);
    memoPanel_->setObjectName(QStringLiteral("memoPanel"));
    // The height of 10 holds only until layoutMemoFilters sizes the panel to the memos shown.
    memoPanel_->setGeometry(10, 214, 200, 10);
    for (int m = 0; m < JobRecipe::MemoCount; ++m) {
        const QString &configured = s_.memoCaptions[size_t(m)];
        // An empty configured caption gives a numbered default, counted from 1.
        const QString caption = configured.isEmpty() ? tr("Memo %1").arg(m + 1) : configured;
        memoLabels_[size_t(m)] = new QLabel(caption, memoPanel_);
        SetTag(memoLabels_[size_t(m)], 1106);
        eMemo[size_t(m)] = new QLineEdit(memoPanel_);
        eMemo[size_t(m)]->setObjectName(QStringLiteral("eMemo%1").arg(m + 1));
        eMemo[size_t(m)]->setAccessibleName(tr("%1 filter").arg(caption));
        eMemo[size_t(m)]->setMaxLength(30);
    }
    // A press on the job or any memo edit can open the on-screen keyboard (see eventFilter).
    eJob->installEventFilter(this);
    for (QLineEdit *memo : eMemo)
        memo->installEventFilter(this);
    btnSearch = button(QStringLiteral("btnSearch"), tr("Search"), 1404);
    btnSearch->setGeometry(10, 600, 200, 44);
    btnClose = button(QStringLiteral("btnClose"), tr("Close"), 1406);
    btnClose->setGeometry(10, 700, 200, 48);

    // The grid and its buttons.
    dbGrid = new QTableView(this);
    dbGrid->setObjectName(QStringLiteral("dbGrid"));
    dbGrid->setAccessibleName(tr("Stored jobs"));
    dbGrid->setGeometry(225, 10, 790, 630);
    dbGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    dbGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbGrid->verticalHeader()->hide();
    dbGrid->horizontalHeader()->setSectionsClickable(true);
    dbGrid->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background: silver; color: white; font: bold; }"));
    dbGrid->setItemDelegate(new RowColours(dbGrid));
    model_ = new JobListModel(this);
    dbGrid->setModel(model_);
    // The filter needs no pointer kept; the grid owns it as its parent.
    new WheelMovesRow(dbGrid);
    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName(QStringLiteral("StatusBar"));
    statusBar_->setAccessibleName(tr("Status"));
    statusBar_->setSizeGripEnabled(false);
    statusBar_->setGeometry(225, 642, 790, 22);
    // The button starts as Select. currentRowChanged switches it between Select and Deselect to
    // match the current row.
    btnSelect = button(QStringLiteral("btnSelect"), message(JobList::MessageSelect, "Select"), 0);
    btnSelect->setGeometry(225, 700, 150, 48);
    btnDelete = button(QStringLiteral("btnDelete"), tr("Delete"), 1408);
    btnDelete->setGeometry(395, 700, 150, 48);
    btnView = button(QStringLiteral("btnView"), tr("View"), 1409);
    btnView->setGeometry(565, 700, 150, 48);

    connect(cbDate, qOverload<int>(&QComboBox::activated), this, &TFrmJobList::dateRangeChanged);
    connect(btnSearch, &QPushButton::clicked, this, &TFrmJobList::search);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(dbGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // A second click on the same title turns the order round.
        const QString ascending = JobList::OrderBy(column, false);
        orderBy_ = orderBy_ == ascending ? JobList::OrderBy(column, true) : ascending;
        // The job number is taken before the re-query, so the same job stays current even though
        // its row moves.
        const int nr = currentNr();
        search();
        selectNr(nr);
    });
    connect(btnSelect, &QPushButton::clicked, this, [this] {
        const int nr = currentNr();
        // A number of 0 means no current row. A refused Select leaves the grid as it is.
        if (nr <= 0 || !s_.list.Select(nr))
            return;
        search();
        selectNr(nr);
    });
    connect(btnDelete, &QPushButton::clicked, this, [this] {
        const int nr = currentNr();
        // After a delete the grid is re-queried, and runStatement selects the first row.
        if (nr > 0 && s_.list.Delete(nr))
            search();
    });
    connect(btnView, &QPushButton::clicked, this, [this] {
        const int row = dbGrid->currentIndex().row();
        if (row < 0)
            return;
        // View gets the job name from column 1 and the code from the hidden code column of the
        // current row.
        s_.list.View(model_->record(row).value(1).toString(),
            model_->record(row).value(JobList::CodeColumn).toString());
    });
}

bool TFrmJobList::eventFilter(QObject *watched, QEvent *event)
{
    // Only presses are handled, and only when a showKeyboard callback is set. The press still goes
    // on to the edit.
    if (event->type() == QEvent::MouseButtonPress && s_.showKeyboard)
        if (auto *field = qobject_cast<QLineEdit *>(watched))
            s_.showKeyboard(field);
    return QDialog::eventFilter(watched, event);
}

// Stores visibility and captions and retitles the memo filters. Their visibility and positions
// take effect when layoutMemoFilters next runs, from prepare.
void TFrmJobList::setMemos(const std::array<bool, JobRecipe::MemoCount> &shown,
    const std::array<QString, JobRecipe::MemoCount> &captions)
{
    s_.memoVisible = shown;
    s_.memoCaptions = captions;
    for (int m = 0; m < JobRecipe::MemoCount; ++m) {
        const QString &configured = captions[size_t(m)];
        const QString caption = configured.isEmpty() ? tr("Memo %1").arg(m + 1) : configured;
        memoLabels_[size_t(m)]->setText(caption);
        eMemo[size_t(m)]->setAccessibleName(tr("%1 filter").arg(caption));
    }
}

void TFrmJobList::layoutMemoFilters()
{
    int visible = 0;
    for (int m = 0; m < JobRecipe::MemoCount; ++m) {
        const bool shown = s_.memoVisible[size_t(m)];
        memoLabels_[size_t(m)]->setVisible(shown);
        eMemo[size_t(m)]->setVisible(shown);
        if (!shown) {
            // A hidden memo is cleared, so its old text does not come back as a filter when it is
            // shown again.
            eMemo[size_t(m)]->clear();
            continue;
        }
        // Label above its edit, each pair 56 pixels below the last.
        memoLabels_[size_t(m)]->setGeometry(0, 56 * visible, 200, 22);
        eMemo[size_t(m)]->setGeometry(0, 56 * visible + 24, 200, 28);
        ++visible;
    }
    // In that example the panel becomes 56 × 2 + 10 = 122 pixels high.
    memoPanel_->setFixedHeight(56 * visible + 10);
}

void TFrmJobList::dateRangeChanged(int index)
{
    // Choosing the date range checks and enables both boxes and both date edits. Any other range
    // unchecks and disables them.
    const bool byDate = index == JobList::ByDate;
    cbFrom->setChecked(byDate);
    cbTo->setChecked(byDate);
    for (QWidget *w : std::initializer_list<QWidget *> { cbFrom, cbTo, dtFrom, dtTo })
        w->setEnabled(byDate);
}

void TFrmJobList::runStatement(const JobList::Statement &statement)
{
    // The statement is remembered even when it fails, so prepare repeats it at the next opening.
    last_ = statement;
    QSqlQuery q(s_.db);
    q.prepare(statement.sql);
    for (const QVariant &v : statement.values)
        q.addBindValue(v);
    // On failure the grid is emptied and the error text goes to the list's searchFailed. The
    // Select caption is then reset to match no current row.
    if (!q.exec()) {
        model_->clear();
        s_.list.searchFailed(q.lastError().text());
        currentRowChanged();
        return;
    }
    model_->setQuery(std::move(q));
    const char *titles[] = { "No.", "Job", "Start date", "Start time", "End date", "End time" };
    // Header titles come from language messages 50 onward, in column order, with English
    // fallbacks.
    for (int c = 0; c < JobList::GridColumns; ++c)
        model_->setHeaderData(c, Qt::Horizontal, message(50 + c, titles[c]));
    // The selected-flag and code columns stay in the model for RowColours and View but are not
    // shown.
    dbGrid->setColumnHidden(JobList::SelectedColumn, true);
    dbGrid->setColumnHidden(JobList::CodeColumn, true);
    dbGrid->setColumnWidth(0, 78);
    dbGrid->setColumnWidth(1, 300);
    for (int c = 2; c < JobList::GridColumns; ++c)
        dbGrid->setColumnWidth(c, 100);
    if (model_->rowCount() > 0)
        dbGrid->selectRow(0);
    // runStatement runs on every search. UniqueConnection keeps the handler from being connected
    // more than once.
    connect(dbGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        &TFrmJobList::currentRowChanged, Qt::UniqueConnection);
    currentRowChanged();
}

void TFrmJobList::search()
{
    // The range is saved at every search and read back under "Jobdate" when the window first
    // opens.
    s_.settings.setJobdate(cbDate->currentIndex());
    JobList::Filter f;
    f.dateRange = cbDate->currentIndex();
    f.fromChecked = cbFrom->isChecked();
    f.from = dtFrom->date();
    f.toChecked = cbTo->isChecked();
    f.to = dtTo->date();
    f.name = eJob->text();
    for (int m = 0; m < JobRecipe::MemoCount; ++m)
        f.memo[size_t(m)] = s_.memoVisible[size_t(m)] ? eMemo[size_t(m)]->text() : QString();
    // Today's date is passed for the month and week ranges.
    runStatement(JobList::SearchStatement(f, QDate::currentDate(), orderBy_));
}

void TFrmJobList::currentRowChanged()
{
    const int row = dbGrid->currentIndex().row();
    // With no current row, a null QVariant goes to SelectCaption, which picks the caption's
    // message number.
    const QVariant selected = row >= 0 ? model_->record(row).value(JobList::SelectedColumn) : QVariant();
    const int caption = JobList::SelectCaption(selected);
    const QString text = message(caption, caption == JobList::MessageSelect ? "Select" : "Deselect");
    btnSelect->setText(text);
    btnSelect->setAccessibleName(text);
}

int TFrmJobList::currentNr() const
{
    const int row = dbGrid->currentIndex().row();
    // The job number is column 0; 0 stands for no current row.
    return row >= 0 ? model_->record(row).value(0).toInt() : 0;
}

bool TFrmJobList::selectNr(int nr)
{
    // Linear search over the loaded rows. If the number is not found, the selection is unchanged
    // and false is returned.
    for (int row = 0; row < model_->rowCount(); ++row)
        if (model_->record(row).value(0).toInt() == nr) {
            dbGrid->selectRow(row);
            return true;
        }
    return false;
}

int TFrmJobList::rowCount() const
{
    return model_->rowCount();
}

void TFrmJobList::prepare()
{
    // The caption is reset before any query, then the memo filters are laid out to the current
    // visibility.
    btnSelect->setText(message(JobList::MessageSelect, "Select"));
    layoutMemoFilters();
    if (opened_) {
        // The list as last searched, afresh.
        const int nr = currentNr();
        runStatement(last_);
        selectNr(nr);
        return;
    }
    opened_ = true;
    // The saved range defaults to 0 and is clamped to the four date-range items.
    const int range = std::clamp(s_.settings.number(QStringLiteral("Jobdate"), 0), 0, 3);
    cbDate->setCurrentIndex(range);
    dateRangeChanged(range);
    // The first opening runs FirstStatement instead of a search built from the filters.
    runStatement(JobList::FirstStatement());
}

void TFrmJobList::open()
{
    prepare();
    showFullScreen();
    // Blocks until the dialog closes, for example through Close, which accepts it.
    exec();
}

} // namespace tintor
