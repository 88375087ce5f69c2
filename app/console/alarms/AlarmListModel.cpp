/*
 * Holds the alarm grid's rows as a flat Qt table model, with grid row n stored at rows_[n-1]
 * because grid row 0 is the header. It starts with one empty row, and no operation leaves it with
 * fewer, so lastRow() is at least 1. Rows are added and filled by index, the oldest are trimmed
 * once MaxRows is reached while rowNumber keeps counting, and the visible top row is clamped to
 * the data rows and announced through topRowChanged.
 */
#include "AlarmListModel.h"

#include <algorithm>

namespace tintor
{

AlarmListModel::AlarmListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    // The one empty row makes lastRow() 1, the lowest upper bound that setTopRow's clamp to
    // 1..lastRow() expects.
    rows_.emplace_back();
}

int AlarmListModel::rowCount(const QModelIndex &parent) const
{
    // Flat table: only the invisible root has rows or columns.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int AlarmListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Columns;
}

QVariant AlarmListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size()) || index.column() >= Columns)
        return {};
    const Row &row = rows_[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.cells[static_cast<size_t>(index.column())];
    case Qt::BackgroundRole:
        // An invalid colour gives no background value, so the view's default applies.
        return row.colour.isValid() ? QVariant(row.colour) : QVariant();
    default:
        return {};
    }
}

QVariant AlarmListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only as many sections as setTitles received have titles; other sections, orientations and
    // roles fall back to the base class.
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        && section >= 0 && section < titles_.size())
        return titles_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

void AlarmListModel::setTitles(const QStringList &titles)
{
    titles_ = titles;
    emit headerDataChanged(Qt::Horizontal, 0, Columns - 1);
}

QString AlarmListModel::cell(int gridRow, int column) const
{
    // Out-of-range rows or columns give an empty text, which rowEmpty reads as empty.
    if (gridRow < 1 || gridRow > lastRow() || column < 0 || column >= Columns)
        return {};
    return rows_[static_cast<size_t>(gridRow - 1)].cells[static_cast<size_t>(column)];
}

QColor AlarmListModel::rowColour(int gridRow) const
{
    if (gridRow < 1 || gridRow > lastRow())
        return {};
    return rows_[static_cast<size_t>(gridRow - 1)].colour;
}

bool AlarmListModel::rowEmpty(int gridRow) const
{
    for (int c = 0; c < Columns; ++c)
        if (!cell(gridRow, c).isEmpty())
            return false;
    return true;
}

void AlarmListModel::addRow()
{
    const int at = static_cast<int>(rows_.size());
    beginInsertRows({}, at, at);
    rows_.emplace_back();
    endInsertRows();
}

void AlarmListModel::keepWithinLimit()
{
    // Nothing happens below MaxRows. At MaxRows, TrimRows rows go, but never the last one; e.g.
    // with 1000 rows, 100 go and 900 stay, droppedRows_ becomes 100, and a top row of 950 becomes
    // 850, still showing the same entry.
    if (static_cast<int>(rows_.size()) < MaxRows)
        return;
    const int drop = std::min(TrimRows, static_cast<int>(rows_.size()) - 1);
    beginRemoveRows({}, 0, drop - 1);
    rows_.erase(rows_.begin(), rows_.begin() + drop);
    endRemoveRows();
    droppedRows_ += drop;
    if (scrollRow_)
        scrollRow_ = std::max(1, *scrollRow_ - drop);
    setTopRow(std::max(1, topRow_ - drop));
}

void AlarmListModel::setRow(int gridRow, const QStringList &cells)
{
    if (gridRow < 1 || gridRow > lastRow())
        return;
    Row &row = rows_[static_cast<size_t>(gridRow - 1)];
    for (int c = 0; c < Columns; ++c)
        row.cells[static_cast<size_t>(c)] = c < cells.size() ? cells[c] : QString();
    emit dataChanged(index(gridRow - 1, 0), index(gridRow - 1, Columns - 1));
}

void AlarmListModel::setRowColour(int gridRow, const QColor &colour)
{
    if (gridRow < 1 || gridRow > lastRow())
        return;
    rows_[static_cast<size_t>(gridRow - 1)].colour = colour;
    emit dataChanged(index(gridRow - 1, 0), index(gridRow - 1, Columns - 1), { Qt::BackgroundRole });
}

void AlarmListModel::ensureTrailingEmptyRow()
{
    // While the last row is still empty nothing is added, so repeated ticks keep exactly one
    // trailing empty row. A filled last row gets a new white row after it, trimmed first if the
    // list is full.
    if (rowEmpty(lastRow()))
        return;
    keepWithinLimit();
    addRow();
    setRowColour(lastRow(), Qt::white);
}

void AlarmListModel::clear()
{
    beginResetModel();
    rows_.clear();
    rows_.emplace_back();
    endResetModel();
    // Numbering restarts at 1 and the saved scroll row is forgotten.
    droppedRows_ = 0;
    scrollRow_.reset();
    setTopRow(1);
}

void AlarmListModel::setTopRow(int gridRow)
{
    gridRow = std::clamp(gridRow, 1, lastRow());
    // A row equal to the current top emits nothing.
    if (gridRow == topRow_)
        return;
    topRow_ = gridRow;
    emit topRowChanged(topRow_);
}

void AlarmListModel::btnUpClick()
{
    if (topRow_ > 1)
        setTopRow(topRow_ - 1);
}

void AlarmListModel::btnDownClick()
{
    if (topRow_ < lastRow())
        setTopRow(topRow_ + 1);
}

} // namespace tintor
