#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace tintor
{

// The substrate grid of the configuration: one row per paper type with the columns
// 1 "Paper", 2 "Alarm", 3 "Prealarm", 4 "AvCount" of the table Paper (column 0 is the row
// number shown). Rows whose paper name is empty do not count.
//
// Rules of a counted row: columns 2 to 4 whole numbers; column 2 from 1 to 15; column 4 from
// 3 to 8; while every cell checked so far is valid, column 2 smaller than column 3.
class PaperGrid
{
public:
    static constexpr int columns = 5;
    using Row = std::array<QString, columns>;

    // Language message of the first rule broken (98, 104, 105), or 0 when the grid is valid or
    // only a cell that is not a whole number is wrong (that cell only turns red).
    struct Validation {
        bool valid = true;
        int message = 0;
        std::vector<std::array<bool, columns>> cellValid; // per row and column, true = white
    };

    const std::vector<Row> &rows() const { return rows_; }
    int rowCount() const { return static_cast<int>(rows_.size()); }
    QString cell(int row, int column) const;
    // Sets a cell, adding rows as needed; column 0 is kept as the row number.
    void setCell(int row, int column, const QString &text);
    void setRows(std::vector<Row> rows);
    void clearRow(int row);
    // Leaving a row whose paper name is empty clears it.
    void leaveRow(int row);

    Validation validate() const;

    // Fills the grid from the table (rows numbered from 1); false when the table cannot be read.
    bool load(QSqlDatabase db, QString *error = nullptr);
    // Replaces the table's rows by the counted rows in grid order and removes empty rows in
    // between from the grid (the rows below are renumbered). False when the table cannot be
    // written; the table is then unchanged.
    bool save(QSqlDatabase db, QString *error = nullptr);

    // Distinct paper names in grid order (the recipe's substrate list).
    QStringList paperNames() const;

private:
    void renumber();
    std::vector<Row> rows_;
};

} // namespace tintor
