/*
 * Shows the alarm list model as a read-only table of fixed geometry that keeps the model's top row
 * in view. The constructor sets the font and the row and column sizes from the model's constants.
 * Afterwards, each topRowChanged signal or row insertion scrolls the view to the model's current
 * top row.
 */
#include "AlarmListView.h"

#include "AlarmListModel.h"

#include <QFont>
#include <QHeaderView>
#include <QScrollBar>

namespace tintor
{

AlarmListView::AlarmListView(AlarmListModel &model, QWidget *parent)
    : QTableView(parent)
    , model_(model)
{
    setObjectName(QStringLiteral("sgAlarm"));
    setAccessibleName(QStringLiteral("Alarm list"));
    setModel(&model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows are selected as a whole, but NoSelection means clicks make no selection and none is
    // ever shown.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrap(false);
    // the grid's narrow time column takes "hh:mm:ss" in a small font, unclipped
    QFont small(QStringLiteral("Arial"));
    small.setPixelSize(11);
    setFont(small);
    setTextElideMode(Qt::ElideNone);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(AlarmListModel::RowHeight);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setFixedHeight(AlarmListModel::RowHeight);
    horizontalHeader()->setHighlightSections(false);
    for (int c = 0; c < AlarmListModel::Columns; ++c)
        setColumnWidth(c, AlarmListModel::ColumnWidths[static_cast<size_t>(c)]);
    connect(&model_, &AlarmListModel::topRowChanged, this, &AlarmListView::showTopRow);
    // Inserted rows enlarge the scroll range, so the model's top row is applied again.
    connect(&model_, &QAbstractItemModel::rowsInserted, this, [this] { showTopRow(model_.topRow()); });
    showTopRow(model_.topRow());
}

void AlarmListView::showTopRow(int gridRow)
{
    // grid row 1 is the model's first row; near the end the bar stops with the last rows in view
    updateGeometries();
    verticalScrollBar()->setValue(gridRow - 1);
}

} // namespace tintor
