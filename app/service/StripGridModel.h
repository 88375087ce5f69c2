#pragma once

#include "EngineLimits.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace tintor
{

// The rules of the service window's strip grid over the strip table: trigger fields accept only
// enabled trigger numbers, and a trigger number may appear only once per strip.
class StripGridModel
{
public:
    static constexpr int Triggers = TriggersPerStrip;
    static constexpr int NoTrigger = 0; // an empty trigger field
    static constexpr int MaxStripNo = 100; // 101 is the full-width strip, not a table row
    static constexpr int NameLength = 20;

    struct Row {
        int stripNo = 0;
        QString stripName;
        std::array<int, Triggers> trigger {}; // 0 = empty
        bool enabled = true;
    };

    void load(std::vector<Row> rows) { rows_ = std::move(rows); }
    const std::vector<Row> &rows() const { return rows_; }
    int rowCount() const { return static_cast<int>(rows_.size()); }

    // The lookup list: enabled trigger numbers, ascending.
    void setEnabledTriggers(std::vector<int> numbers);
    const std::vector<int> &enabledTriggers() const { return enabled_; }

    // Sets trigger field index (0..4) of a row. A number not in the lookup list is refused (false);
    // a number that another trigger field of the same strip holds clears the field.
    bool setTrigger(int row, int index, int number);
    void setName(int row, const QString &name) { rows_[row].stripName = name.left(NameLength); }
    void setStripNo(int row, int number) { rows_[row].stripNo = number; }

    // Appends a record, enabled; returns its row.
    int add();
    // Deletes the row (after the operator confirmed message 186).
    bool remove(int row);

    // Strip numbers 1 to 100, each once, and trigger fields that name listed triggers. Nothing:
    // the rows can be stored; otherwise what is wrong with the first row that cannot.
    std::optional<QString> problem() const;
    std::optional<QString> rowProblem(int row) const;
    // The strips that measure the trigger, as "number name".
    QStringList stripsUsing(int triggerNo) const;
    // A strip number no row has (the highest plus one, or the first free one).
    int freeStripNo() const;

private:
    std::vector<Row> rows_;
    std::vector<int> enabled_;
};

} // namespace tintor
