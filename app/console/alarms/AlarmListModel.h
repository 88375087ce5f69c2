#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace tintor
{

// The main screen's alarm list `sgAlarm`: columns row number, time, entry number and entry text.
// Rows are counted as in the grid, whose row 0 is the fixed header: data rows are 1 .. rowCount-1,
// and the list always ends with one empty row. The model rows are the grid rows 1 and on; the
// screen shows topRow() as its first visible data row and follows topRowChanged.
class AlarmListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int Columns = 4;
    static constexpr std::array<int, Columns> ColumnWidths { 40, 58, 64, 437 };
    static constexpr int RowHeight = 21;
    static constexpr int VisibleRows = 7;
    // Rows kept over a shift: beyond MaxRows the oldest TrimRows go (the log screen keeps the job's
    // alarms); the numbers of the rows that stay go on counting.
    static constexpr int MaxRows = 1000;
    static constexpr int TrimRows = 100;

    explicit AlarmListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Column titles (language messages).
    void setTitles(const QStringList &titles);

    // Grid rows, header included.
    int gridRowCount() const { return static_cast<int>(rows_.size()) + 1; }
    int lastRow() const { return gridRowCount() - 1; }
    QString cell(int gridRow, int column) const;
    QColor rowColour(int gridRow) const; // invalid: the default colour
    bool rowEmpty(int gridRow) const;

    void addRow();
    // Lets the oldest rows go when the list holds MaxRows; the grid rows (top and scroll row too)
    // move up by as many.
    void keepWithinLimit();
    // The number a grid row shows: its grid row plus the rows that went before it.
    int rowNumber(int gridRow) const { return gridRow + droppedRows_; }
    void setRow(int gridRow, const QStringList &cells);
    void setRowColour(int gridRow, const QColor &colour);
    // The console's update tick: an empty (white) row after a last row that got text.
    void ensureTrailingEmptyRow();
    // Back to the one empty row.
    void clear();

    int topRow() const { return topRow_; }
    void setTopRow(int gridRow);
    std::optional<int> scrollRow() const { return scrollRow_; }
    void saveScrollRow(int gridRow) { scrollRow_ = gridRow; }

    // Scroll buttons.
    void btnUpClick();
    void btnDownClick();

signals:
    void topRowChanged(int gridRow);

private:
    struct Row {
        std::array<QString, Columns> cells;
        QColor colour;
    };
    std::vector<Row> rows_; // grid rows 1 ..
    QStringList titles_;
    int topRow_ = 1;
    std::optional<int> scrollRow_;
    int droppedRows_ = 0;
};

} // namespace tintor
