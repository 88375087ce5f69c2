/*
 * Keeps the strip rows and the sorted list of enabled trigger numbers. Edits go through
 * setTrigger, add and remove, and problem or rowProblem check the whole table before it is stored.
 * The lookups rely on enabled_ being sorted.
 */
#include "StripGridModel.h"

#include <algorithm>

namespace tintor
{

void StripGridModel::setEnabledTriggers(std::vector<int> numbers)
{
    // Sorted so that binary_search in setTrigger and rowProblem works.
    std::sort(numbers.begin(), numbers.end());
    enabled_ = std::move(numbers);
}

bool StripGridModel::setTrigger(int row, int index, int number)
{
    if (row < 0 || row >= rowCount() || index < 0 || index >= Triggers)
        return false;
    Row &r = rows_[row];
    // Clearing a field is always allowed, even when the number 0 is not in the lookup list.
    if (number == NoTrigger) {
        r.trigger[index] = NoTrigger;
        return true;
    }
    if (!std::binary_search(enabled_.begin(), enabled_.end(), number))
        return false;
    for (int i = 0; i < Triggers; ++i) {
        // A duplicate clears the target field and still returns true; e.g. with field 0 holding 3,
        // setting field 2 to 3 leaves field 2 empty.
        if (i != index && r.trigger[i] == number) {
            r.trigger[index] = NoTrigger;
            return true;
        }
    }
    r.trigger[index] = number;
    return true;
}

int StripGridModel::add()
{
    Row row;
    // The new row has all trigger fields empty and is enabled.
    row.stripNo = freeStripNo();
    rows_.push_back(row);
    return rowCount() - 1;
}

int StripGridModel::freeStripNo() const
{
    const auto taken = [this](int n) {
        return std::any_of(rows_.begin(), rows_.end(), [n](const Row &r) { return r.stripNo == n; });
    };
    int highest = 0;
    for (const Row &r : rows_)
        highest = std::max(highest, r.stripNo);
    // Rows 2 and 5 give 6; only when strip 100 is used does the search for a gap start, e.g. rows
    // 1, 2 and 100 give 3.
    if (highest < MaxStripNo)
        return highest + 1;
    for (int n = 1; n <= MaxStripNo; ++n)
        if (!taken(n))
            return n;
    // When all of 1 to 100 are taken, 0 is returned, which rowProblem rejects.
    return 0;
}

std::optional<QString> StripGridModel::problem() const
{
    for (int i = 0; i < rowCount(); ++i)
        if (std::optional<QString> p = rowProblem(i))
            return p;
    return std::nullopt;
}

std::optional<QString> StripGridModel::rowProblem(int row) const
{
    if (row < 0 || row >= rowCount())
        return std::nullopt;
    const Row &r = rows_[row];
    const QString where = QStringLiteral("Row %1: ").arg(row + 1);
    // Checks run in order: range, duplicate, trigger list; only the first failure of the row is
    // reported.
    if (r.stripNo < 1 || r.stripNo > MaxStripNo)
        return where + QStringLiteral("\"Strip No.\" must be a whole number from 1 to %1.").arg(MaxStripNo);
    for (int j = 0; j < rowCount(); ++j)
        if (j != row && rows_[j].stripNo == r.stripNo)
            return where + QStringLiteral("strip %1 is listed twice.").arg(r.stripNo);
    for (int t = 0; t < Triggers; ++t)
        if (r.trigger[t] != NoTrigger && !std::binary_search(enabled_.begin(), enabled_.end(), r.trigger[t]))
            return where + QStringLiteral("trigger %1 does not exist.").arg(r.trigger[t]);
    return std::nullopt;
}

QStringList StripGridModel::stripsUsing(int triggerNo) const
{
    QStringList out;
    for (const Row &r : rows_)
        if (std::find(r.trigger.begin(), r.trigger.end(), triggerNo) != r.trigger.end())
            out << QStringLiteral("%1 %2").arg(r.stripNo).arg(r.stripName).trimmed();
    return out;
}

bool StripGridModel::remove(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    rows_.erase(rows_.begin() + row);
    return true;
}

} // namespace tintor
