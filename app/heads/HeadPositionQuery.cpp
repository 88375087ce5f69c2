#include "HeadPositionQuery.h"

namespace tintor
{

HeadPositionQuery::HeadPositionQuery(PositionQuerySender &sender, QObject *parent)
    : QObject(parent)
    , sender_(sender)
{
    timer_.setInterval(IntervalMs);
    connect(&timer_, &QTimer::timeout, this, &HeadPositionQuery::POSTimerTimer);
}

void HeadPositionQuery::QueryHeadPositions()
{
    tag_ = 0;
    timer_.start();
}

void HeadPositionQuery::POSTimerTimer()
{
    const int t = tag_;
    // the tick's own tag decides when to stop, also if a query pumps messages meanwhile
    ++tag_;
    if (t >= LastTag)
        timer_.stop();
    sender_.SendPositionQuery(t % 4);
}

} // namespace tintor
