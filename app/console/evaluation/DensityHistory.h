#pragma once

#include <QtGlobal>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace tintor
{

// The evaluated densities of one field during a run, with the time and the printed distance of
// each reading: 12 bytes per reading in blocks of fixed size, so appending costs the same at any
// length. Over a shift only the newest points are held (setKeep: whole blocks, the oldest block is
// used again), together with the run's first point and the count of every reading; a point is
// read by its index in the run, from firstKept() on.
class DensityHistory
{
public:
    static constexpr int BlockPoints = 4096;

    struct Point {
        uint32_t msecs; // since the run's start
        float distance; // metres or feet, as RepeatsToDistance gives it
        float centi; // density x 100: whole hundredths stay exact
    };

    DensityHistory() = default;
    DensityHistory(DensityHistory &&) = default;
    DensityHistory &operator=(DensityHistory &&) = default;

    // Readings of the run, also those no longer held.
    qsizetype size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Index of the oldest point held, and how many are held.
    qsizetype firstKept() const { return firstBlock_ * BlockPoints; }
    qsizetype kept() const { return size_ - firstKept(); }
    // The run's first reading (also when it is no longer held).
    const Point &first() const { return first_; }
    // i from firstKept() to size() - 1.
    const Point &at(qsizetype i) const
    {
        return blocks_[static_cast<size_t>(i / BlockPoints - firstBlock_)]
            ->points[static_cast<size_t>(i % BlockPoints)];
    }
    // Density x 100, and in density units.
    double centi(qsizetype i) const { return at(i).centi; }
    double density(qsizetype i) const { return at(i).centi / 100.0; }
    double lastCenti() const { return at(size_ - 1).centi; }
    double last() const { return lastCenti() / 100.0; }

    // Holds at least the newest `points` (0: every point of the run).
    void setKeep(qsizetype points);
    void append(uint32_t msecs, double distance, double centi);
    // Empties the history; keeps its first block for the next run.
    void clear();
    // Bytes held (blocks and their table).
    qsizetype memoryBytes() const;

private:
    struct Block {
        Point points[BlockPoints];
    };
    std::deque<std::unique_ptr<Block>> blocks_;
    qsizetype firstBlock_ = 0; // the run's block number of blocks_.front()
    qsizetype maxBlocks_ = 0; // 0: no limit
    qsizetype size_ = 0;
    Point first_ {};
};

} // namespace tintor
