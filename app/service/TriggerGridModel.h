#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace tintor
{

// The rules of the service window's trigger grid: one row per record of the trigger table,
// columns "Trigger no.", "Patch Count", "Dist. 1".."Dist. 5", "Patch Length", "Delay". Lengths
// (columns 2 to 8) are stored in 1/100 mm and shown in mil when the length unit is inch.
class TriggerGridModel
{
public:
    static constexpr int Columns = 9;
    static constexpr int MaxGridRows = 100; // title row included
    // Ranges of the stored values: trigger numbers 1 to 100 (101 is the full-width trigger, which
    // the table does not hold), 1 to 64 patches, lengths one word of the arm command.
    static constexpr int MaxTriggerNo = 100;
    static constexpr int MaxPatchCount = 64;
    static constexpr int MaxLength = 65535;
    using Cells = std::array<QString, Columns>;
    // One stored record: TriggerNo, PatchCount, Trigger1..Trigger5, PatchLength, Delay.
    using Values = std::array<int, Columns>;

    void setInchUnit(bool inch) { inch_ = inch; }
    bool inchUnit() const { return inch_; }

    // Column titles; columns 2 to 8 carry the unit as a second line.
    QStringList headers() const;

    // Rows from the stored records in table order; an empty table shows one empty row.
    void load(const std::vector<Values> &records);

    int rowCount() const { return static_cast<int>(rows_.size()); }
    const QString &cell(int row, int column) const { return rows_[row][column]; }
    void setCell(int row, int column, const QString &text);
    bool red(int row, int column) const { return red_[row][column]; }
    bool modified() const { return modified_; }
    // Rows that hold a stored record (the first ones).
    int storedRows() const { return tableRecords_; }

    // Appends and returns a new empty row; nothing when the grid is full.
    std::optional<int> add();

    // Removes the row (after the operator confirmed). Returns the table position of the record to
    // delete, or nothing for a row that was not saved yet.
    std::optional<int> remove(int row);

    // Marks blank, non-numeric and out-of-range cells, repeated trigger numbers and trigger numbers
    // out of row order (row r holds trigger r: the strips find a trigger by its place in the table)
    // red; true when no cell is red. problem() then says what is wrong with the first red cell.
    bool validate();
    const QString &problem() const { return problem_; }
    // The trigger number of a row, when its cell holds a whole number.
    std::optional<int> triggerNo(int row) const;

    // The records to store, lengths converted back; nothing when validation fails.
    std::optional<std::vector<Values>> recordsToSave();

    // Length conversions between the stored 1/100 mm and the shown unit.
    static int toDisplay(int stored, bool inch);
    static std::optional<int> toStored(const QString &text, bool inch);

private:
    bool inch_ = false;
    bool modified_ = false;
    int tableRecords_ = 0;
    QString problem_;
    std::vector<Cells> rows_;
    std::vector<std::array<bool, Columns>> red_;
};

} // namespace tintor
