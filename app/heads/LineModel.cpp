/*
 * Keeps a pane's lines in a ring of fixed-width slots, one more than the limit, so a new line can
 * be stored before the trim runs. Logical index 0 is the oldest line at first_, and physical()
 * wraps an index into the ring. An append writes the next slot and then drops trimCount oldest
 * lines once the limit is passed. setLast and clear move the rewrite counter, and setLimit
 * rebuilds the ring.
 */
#include "LineModel.h"

#include <QStringList>
#include <algorithm>
#include <cstring>

namespace tintor
{

// The limit is at least 1 and the trim lies between 1 and the limit; e.g. limit 1520 with trim 500
// gives 1521 slots of 160 bytes each.
LineModel::LineModel(int limit, int trimCount)
    : limit_(std::max(1, limit))
    , trimCount_(std::clamp(trimCount, 1, std::max(1, limit)))
    , capacity_(limit_ + 1)
    , storage_(static_cast<size_t>(capacity_) * LineWidth)
    , lengths_(static_cast<size_t>(capacity_))
{
}

std::string_view LineModel::line(int index) const
{
    if (index < 0 || index >= count_)
        return {};
    const int slotIndex = physical(index);
    return { storage_.data() + static_cast<size_t>(slotIndex) * LineWidth,
        lengths_[static_cast<size_t>(slotIndex)] };
}

QStringList LineModel::lines() const
{
    QStringList result;
    result.reserve(count_);
    for (int i = 0; i < count_; ++i)
        result.append(text(i));
    return result;
}

void LineModel::store(int index, std::string_view text)
{
    // Longer text is cut to LineWidth, so the length always fits the uint8_t entry (160 < 256).
    const size_t length = std::min(text.size(), static_cast<size_t>(LineWidth));
    if (length > 0)
        std::memcpy(slot(index), text.data(), length);
    lengths_[static_cast<size_t>(physical(index))] = static_cast<uint8_t>(length);
}

void LineModel::append(std::string_view text)
{
    if (count_ == capacity_) { // cannot happen with the trim below; kept as a hard bound
        first_ = (first_ + 1) % capacity_;
        --count_;
    }
    ++count_;
    ++appended_;
    store(count_ - 1, text);
    // Example: with limit 1520 and trim 500, the 1521st line makes count 1521, the 500 oldest are
    // dropped, and 1021 remain.
    if (count_ > limit_) {
        const int drop = std::min(trimCount_, count_);
        first_ = (first_ + drop) % capacity_;
        count_ -= drop;
    }
}

void LineModel::append(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    append(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

void LineModel::setLast(std::string_view text)
{
    if (count_ == 0) {
        append(text);
        return;
    }
    ++rewrites_;
    store(count_ - 1, text);
}

void LineModel::removeFirst(int lines)
{
    lines = std::clamp(lines, 0, count_);
    if (lines == 0)
        return;
    first_ = (first_ + lines) % capacity_;
    count_ -= lines;
    if (count_ == 0)
        first_ = 0;
}

void LineModel::setLimit(int limit)
{
    limit = std::max(1, limit);
    if (limit == limit_)
        return;
    const int keep = std::min(count_, limit);
    const int capacity = limit + 1;
    std::vector<char> storage(static_cast<size_t>(capacity) * LineWidth);
    std::vector<uint8_t> lengths(static_cast<size_t>(capacity));
    // Copies the newest keep lines into slots 0 onward of the new ring, which is why first_
    // restarts at 0.
    for (int i = 0; i < keep; ++i) {
        const std::string_view text = line(count_ - keep + i);
        std::memcpy(storage.data() + static_cast<size_t>(i) * LineWidth, text.data(), text.size());
        lengths[static_cast<size_t>(i)] = static_cast<uint8_t>(text.size());
    }
    storage_ = std::move(storage);
    lengths_ = std::move(lengths);
    limit_ = limit;
    capacity_ = capacity;
    trimCount_ = std::clamp(trimCount_, 1, limit_);
    first_ = 0;
    count_ = keep;
}

void LineModel::clear()
{
    ++rewrites_;
    first_ = 0;
    count_ = 0;
}

} // namespace tintor
