#pragma once

#include "EngineLimits.h"

#include <QString>
#include <array>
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
    void setName(int row, const QString &name) { rows_[row].stripName = name.left(20); }
    void setStripNo(int row, int number) { rows_[row].stripNo = number; }

    // Appends a record, enabled; returns its row.
    int add();
    // Deletes the row (after the operator confirmed message 186).
    bool remove(int row);

private:
    std::vector<Row> rows_;
    std::vector<int> enabled_;
};

} // namespace tintor
