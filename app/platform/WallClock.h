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
    // The same instant as milliseconds since the epoch, for stamps taken per frame.
    virtual qint64 msecsSinceEpoch() const { return now().toMSecsSinceEpoch(); }
};

// The real local clock.
class SystemWallClock final : public WallClock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 msecsSinceEpoch() const override { return QDateTime::currentMSecsSinceEpoch(); }
};

// Shared instance of the real clock.
const WallClock &systemWallClock();

} // namespace tintor
