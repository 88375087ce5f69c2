/*
 * Keeps the records in a list in sending order and indexes each one by head and patch in a map of
 * list iterators, which stay valid while other nodes are added or removed.
 */
#include "KeptPressRecords.h"

namespace tintor
{

void KeptPressRecords::keep(const PressValues &values)
{
    const Key key { values.head, values.patch };
    if (const auto found = index_.find(key); found != index_.end()) {
        order_.erase(found->second);
        index_.erase(found);
        ++replaced_;
    }
    order_.push_back(values);
    index_.emplace(key, std::prev(order_.end()));
}

void KeptPressRecords::popFront()
{
    index_.erase(Key { order_.front().head, order_.front().patch });
    order_.pop_front();
}

void KeptPressRecords::clear()
{
    order_.clear();
    index_.clear();
}

} // namespace tintor
