#pragma once

#include "WallClock.h"

#include <utility>

namespace tintor::test
{

// A wall clock that stands still at the time a test sets.
class FixedWallClock final : public WallClock
{
public:
    explicit FixedWallClock(QDateTime when)
        : when(std::move(when))
    {
    }
    QDateTime now() const override { return when; }
    QDateTime when;
};

} // namespace tintor::test
