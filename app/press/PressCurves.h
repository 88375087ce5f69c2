#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <array>
#include <vector>

namespace tintor
{

// One point of a characteristic curve: the density difference in hundredths and the position
// change of the quantity for it.
struct CurvePoint {
    int dens = 0;
    int pos = 0;
    bool operator==(const CurvePoint &) const = default;
};

// The editing grid of one curve ("No.", "Dens.", "Pos."): its data rows as text, the header row
// not counted. It always has at least one data row.
class CurveGrid
{
public:
    struct Row {
        QString dens;
        QString pos;
        bool densValid = true;
        bool posValid = true;
    };

    CurveGrid()
        : rows_(1)
    {
    }
    int rowCount() const { return int(rows_.size()); }
    const Row &row(int index) const { return rows_[size_t(index)]; } // 0-based data row
    void setCell(int index, int column, const QString &text); // column 1 "Dens.", 2 "Pos."
    // "No." of a data row.
    static int number(int index) { return index + 1; }

    // The grid of a loaded curve: one row per point in ascending density, at least one row.
    void fill(const QList<CurvePoint> &points);
    // Inserts an empty row below `selected` (appended when it is the last).
    void addRow(int selected);
    // Removes `selected` unless it is the only data row.
    bool removeRow(int selected);
    // Marks every cell; true when all are whole decimal numbers (optional sign) within the range
    // a curve holds.
    bool validate();
    // The points of the rows in their order; only after validate() gave true.
    QList<CurvePoint> points() const;

    static constexpr int Limit = 9999;

private:
    std::vector<Row> rows_;
};

// The three characteristic curves (1 anilox, 2 cylinder, 3 viscosity) of the table Params: the
// chart series in ascending density, and their editing grids.
class PressCurves
{
public:
    static constexpr int Quantities = 3;

    // LoadCurves: every row of the table into the series of its quantity (rows of another
    // quantity skipped; rows whose values are beyond the grid's limits refused and named in
    // `refused`); a curve of at most one point gets the point (0, 0) as well. False with the
    // reason when the table cannot be read.
    bool load(QSqlDatabase db, QString &error, QStringList *refused = nullptr);
    // SaveCurve(quantity): validates the grid; stores its rows in place of the quantity's rows
    // in one transaction and rebuilds the series from the grid. Invalid: nothing stored.
    enum class SaveResult { Saved, InvalidCells, Failed };
    SaveResult save(QSqlDatabase db, int quantity, QString &error);

    const QList<CurvePoint> &series(int quantity) const { return series_[size_t(quantity - 1)]; }
    CurveGrid &grid(int quantity) { return grids_[size_t(quantity - 1)]; }
    const CurveGrid &grid(int quantity) const { return grids_[size_t(quantity - 1)]; }

private:
    std::array<QList<CurvePoint>, Quantities> series_;
    std::array<CurveGrid, Quantities> grids_;
};

} // namespace tintor
