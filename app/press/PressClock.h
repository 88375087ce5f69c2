#pragma once

#include <cstdint>

namespace tintor
{

// Millisecond tick of the press link: the time limit of a pipe transaction and the tick of the
// last pipe call. Differences are wrap-safe. Tests install a clock they move themselves.
class PressClock
{
public:
    virtual ~PressClock() = default;
    virtual std::uint32_t tick() const = 0;

    static std::uint32_t elapsed(std::uint32_t from, std::uint32_t to) { return to - from; }
};

// The monotonic clock of the system.
class SteadyPressClock final : public PressClock
{
public:
    std::uint32_t tick() const override;
};

} // namespace tintor
