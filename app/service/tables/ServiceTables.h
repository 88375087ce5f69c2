#pragma once

#include "StripGridModel.h"
#include "TriggerGridModel.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tintor
{

class TriggerStripStore;

// The service window's strip and trigger pages over the one strip store: the grids' rules and
// what each button stores. Every save is one transaction; a save that is refused or fails leaves
// the tables as they were, and problem() says why.
class ServiceTables
{
public:
    // The columns of the strip grid: "Strip No.", "Strip Name", "1. Trigger".."5. Trigger", "Enabled".
    static constexpr int StripColumns = 8;
    static constexpr int StripNoColumn = 0;
    static constexpr int StripNameColumn = 1;
    static constexpr int FirstTriggerColumn = 2;
    static constexpr int StripEnabledColumn = 7;

    ServiceTables(TriggerStripStore &store, bool inchUnit);

    TriggerGridModel &triggers() { return triggers_; }
    const StripGridModel &strips() const { return strips_; }
    const QString &problem() const { return problem_; }

    // Showing the window: both grids from the tables. False when a table cannot be read.
    bool load();
    void setInchUnit(bool inch);

    // "Trigger": "Save" stores the grid (every record enabled) and reloads it.
    bool saveTriggers();
    // The text of the question before a trigger row is deleted: message 22, and the strips that
    // measure the trigger when there are some.
    QString deleteQuestion(const QString &message22, int row) const;
    // Whether the row may be deleted: of the stored triggers only the last one, since the ones after
    // it would take other numbers (problem() says so).
    bool mayDeleteTrigger(int row);
    // Deletes the row (after the operator confirmed); a stored record leaves the table at once.
    bool deleteTrigger(int row);

    // "Strip": the grid's texts and the changes of a cell, stored at once when the strip table
    // takes them; a refused change leaves the row as it was.
    static QStringList stripHeaders();
    QString stripCell(int row, int column) const;
    bool setStripCell(int row, int column, const QString &text);
    // "Add" appends an enabled strip with a free number; "Delete" removes the row (after the
    // operator confirmed message 186).
    std::optional<int> addStrip();
    bool deleteStrip(int row);

private:
    // changedRow: the row whose values must pass the strip rules (-1: none, as after a delete).
    bool storeStrips(const StripGridModel &changed, int changedRow);

    TriggerStripStore &store_;
    TriggerGridModel triggers_;
    StripGridModel strips_;
    QString problem_;
};

} // namespace tintor
