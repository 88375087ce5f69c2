/*
 * Stores a run's readings in fixed blocks and recycles the oldest block once the keep limit is
 * reached. Indices stay counted over the whole run because firstBlock_ advances as blocks are
 * dropped.
 */
#include "DensityHistory.h"

namespace tintor
{

void DensityHistory::setKeep(qsizetype points)
{
    // The newest block is partly filled: one more than the points fill.
    maxBlocks_ = points <= 0 ? 0 : (points + BlockPoints - 1) / BlockPoints + 1;
}

void DensityHistory::append(uint32_t msecs, double distance, double centi)
{
    const Point point { msecs, static_cast<float>(distance), static_cast<float>(centi) };
    // The block that size_ falls into, counted among the blocks held; it equals the count held
    // when a new block is needed.
    const qsizetype block = size_ / BlockPoints - firstBlock_;
    if (block == static_cast<qsizetype>(blocks_.size())) {
        if (maxBlocks_ > 0 && static_cast<qsizetype>(blocks_.size()) >= maxBlocks_) {
            // The front block is moved to the back and overwritten, so no allocation happens at
            // the limit.
            blocks_.push_back(std::move(blocks_.front()));
            blocks_.pop_front();
            ++firstBlock_;
        } else {
            blocks_.push_back(std::make_unique<Block>());
        }
    }
    if (size_ == 0)
        first_ = point;
    blocks_.back()->points[static_cast<size_t>(size_ % BlockPoints)] = point;
    ++size_;
}

void DensityHistory::clear()
{
    // One block stays allocated, so the next run's first append needs no new block.
    if (blocks_.size() > 1)
        blocks_.resize(1);
    blocks_.shrink_to_fit();
    firstBlock_ = 0;
    size_ = 0;
    first_ = {};
}

qsizetype DensityHistory::memoryBytes() const
{
    return static_cast<qsizetype>(blocks_.size() * (sizeof(Block) + sizeof(void *)));
}

} // namespace tintor
