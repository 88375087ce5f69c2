#pragma once

#include "PressRecord.h"

#include <cstddef>
#include <list>
#include <map>
#include <utility>

namespace tintor
{

// Result records that could not be sent yet: the latest per head and patch, oldest first. A newer
// record of the same head and patch replaces the kept one and takes its place at the end, so the
// records go out in the order they were measured and the receiver ends with the latest values.
// The record's widths bound the heads (0 to 9) and patches (-9 to 99) it can carry, and with
// them the number of records kept.
class KeptPressRecords
{
public:
    void keep(const PressValues &values);
    bool empty() const { return order_.empty(); }
    std::size_t size() const { return order_.size(); }
    // The oldest kept record; only when not empty.
    const PressValues &front() const { return order_.front(); }
    void popFront();
    void clear();
    // Records that were replaced by a newer one of the same head and patch.
    quint64 replaced() const { return replaced_; }

private:
    using Key = std::pair<int, int>;
    std::list<PressValues> order_;
    std::map<Key, std::list<PressValues>::iterator> index_;
    quint64 replaced_ = 0;
};

} // namespace tintor
