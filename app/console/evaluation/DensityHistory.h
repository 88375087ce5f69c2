#pragma once

#include <QtGlobal>
#include <cstdint>
#include <memory>
#include <vector>

namespace tintor
{

// Every evaluated density of one field during a run, with the time and the printed distance of its
// reading: 12 bytes per reading in blocks of fixed size, so a shift of millions of readings grows
// memory by a few bytes per reading and appending costs the same at any length. The charts read
// the points they show by index.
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

    qsizetype size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const Point &at(qsizetype i) const
    {
        return blocks_[static_cast<size_t>(i / BlockPoints)]->points[static_cast<size_t>(i % BlockPoints)];
    }
    // Density x 100, and in density units.
    double centi(qsizetype i) const { return at(i).centi; }
    double density(qsizetype i) const { return at(i).centi / 100.0; }
    double lastCenti() const { return at(size_ - 1).centi; }
    double last() const { return lastCenti() / 100.0; }

    void append(uint32_t msecs, double distance, double centi);
    // Empties the history; keeps its first block for the next run.
    void clear();
    // Bytes held (blocks and their table).
    qsizetype memoryBytes() const;

private:
    struct Block {
        Point points[BlockPoints];
    };
    std::vector<std::unique_ptr<Block>> blocks_;
    qsizetype size_ = 0;
};

} // namespace tintor
