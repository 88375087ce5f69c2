#pragma once

#include <QDateTime>

namespace tintor
{

// Local date and time for time stamps; tests install a fixed clock instead of waiting.
class WallClock
{
public:
    virtual ~WallClock() = default;
    virtual QDateTime now() const = 0;
};

// The real local clock.
class SystemWallClock final : public WallClock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// Shared instance of the real clock.
const WallClock &systemWallClock();

} // namespace tintor
