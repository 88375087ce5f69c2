#pragma once

#include <cstdint>
#include <memory>

namespace tintor
{

// Source of uniformly drawn integers; tests replace it with a scripted sequence.
class RandomSource
{
public:
    virtual ~RandomSource() = default;
    // A uniformly drawn integer from 0 to n - 1; 0 when n <= 0.
    virtual int next(int n) = 0;
};

// Random numbers from the operating system's generator (libsodium's randombytes).
class SystemRandomSource final : public RandomSource
{
public:
    int next(int n) override;
};

} // namespace tintor
