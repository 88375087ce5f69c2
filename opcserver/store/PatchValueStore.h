#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// The latest values per head and patch that the pipe listener received from
// Tintor: five planes of 4 heads x 64 patches. The user-interface thread writes,
// the OPC group threads read; every value is written and read whole (atomic
// doubles), a record is not stored as a unit.
enum class StorePlane : int { Ink = 0, Sheet = 1, Density = 2, Difference = 3, Colour = 4 };

class PatchValueStore {
public:
    static constexpr int Planes = 5;
    static constexpr int Heads = 4;
    static constexpr int Patches = 64;

    PatchValueStore() { ClearStore(); }
    PatchValueStore(const PatchValueStore&) = delete;
    PatchValueStore& operator=(const PatchValueStore&) = delete;

    // Sets every value of every plane to 0.
    void ClearStore()
    {
        for (auto& value : values_)
            value.store(0.0, std::memory_order_relaxed);
        changes_.fetch_add(1, std::memory_order_release);
    }

    // Writes the five planes at (head, patch) when head is 1..4 and patch 1..64;
    // returns false and stores nothing otherwise. Density arrives in hundredths
    // and is kept as a density (145 -> 1.45); the difference stays in hundredths.
    bool StoreRecord(int ink, int head, int patch, int density, int difference,
                     std::int64_t sheet, std::int64_t colour)
    {
        if (head < 1 || head > Heads || patch < 1 || patch > Patches)
            return false;
        set(StorePlane::Ink, head, patch, ink);
        set(StorePlane::Sheet, head, patch, static_cast<double>(sheet));
        set(StorePlane::Density, head, patch, density / 100.0);
        set(StorePlane::Difference, head, patch, difference);
        set(StorePlane::Colour, head, patch, static_cast<double>(colour));
        changes_.fetch_add(1, std::memory_order_release);
        return true;
    }

    // The value at (plane, head 1..4, patch 1..64); 0 outside the store.
    double value(StorePlane plane, int head, int patch) const
    {
        if (head < 1 || head > Heads || patch < 1 || patch > Patches)
            return 0.0;
        return values_[index(plane, head, patch)].load(std::memory_order_acquire);
    }

    // Grows by one with every ClearStore and StoreRecord; readers compare it to
    // skip a scan when nothing changed.
    std::uint64_t changeCount() const { return changes_.load(std::memory_order_acquire); }

private:
    static constexpr std::size_t index(StorePlane plane, int head, int patch)
    {
        return (static_cast<std::size_t>(plane) * Heads + static_cast<std::size_t>(head - 1)) * Patches
            + static_cast<std::size_t>(patch - 1);
    }
    void set(StorePlane plane, int head, int patch, double v)
    {
        values_[index(plane, head, patch)].store(v, std::memory_order_release);
    }

    static_assert(std::atomic<double>::is_always_lock_free, "store values must be lock-free");
    std::array<std::atomic<double>, Planes * Heads * Patches> values_{};
    std::atomic<std::uint64_t> changes_{0};
};
