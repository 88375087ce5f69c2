#include "DensityHistory.h"

namespace tintor
{

void DensityHistory::append(uint32_t msecs, double distance, double centi)
{
    const auto block = static_cast<size_t>(size_ / BlockPoints);
    if (block == blocks_.size())
        blocks_.push_back(std::make_unique<Block>());
    blocks_[block]->points[static_cast<size_t>(size_ % BlockPoints)]
        = Point { msecs, static_cast<float>(distance), static_cast<float>(centi) };
    ++size_;
}

void DensityHistory::clear()
{
    if (blocks_.size() > 1)
        blocks_.resize(1);
    blocks_.shrink_to_fit();
    size_ = 0;
}

qsizetype DensityHistory::memoryBytes() const
{
    return static_cast<qsizetype>(blocks_.size() * sizeof(Block) + blocks_.capacity() * sizeof(void *));
}

} // namespace tintor
