#include "StripGridModel.h"

#include <algorithm>

namespace tintor
{

void StripGridModel::setEnabledTriggers(std::vector<int> numbers)
{
    std::sort(numbers.begin(), numbers.end());
    enabled_ = std::move(numbers);
}

bool StripGridModel::setTrigger(int row, int index, int number)
{
    if (row < 0 || row >= rowCount() || index < 0 || index >= Triggers)
        return false;
    Row &r = rows_[row];
    if (number == NoTrigger) {
        r.trigger[index] = NoTrigger;
        return true;
    }
    if (!std::binary_search(enabled_.begin(), enabled_.end(), number))
        return false;
    for (int i = 0; i < Triggers; ++i) {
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
    rows_.push_back(Row {});
    return rowCount() - 1;
}

bool StripGridModel::remove(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    rows_.erase(rows_.begin() + row);
    return true;
}

} // namespace tintor
