#pragma once

#include <QObject>
#include <QTimer>

namespace tintor
{

// Where the position queries go: the head protocol's SendPositionQuery.
class PositionQuerySender
{
public:
    virtual ~PositionQuerySender() = default;
    // Asks the head at position 0 to 3 to report.
    virtual void SendPositionQuery(int position) = 0;
};

// QueryHeadPositions: POSTimer asks positions 0, 1, 2, 3 to report, twice each, one every 450 ms.
class HeadPositionQuery : public QObject
{
    Q_OBJECT
public:
    static constexpr int IntervalMs = 450;
    static constexpr int LastTag = 7;

    explicit HeadPositionQuery(PositionQuerySender &sender, QObject *parent = nullptr);

    // Starts POSTimer with tag 0 (the console's "Position" button).
    void QueryHeadPositions();
    void POSTimerTimer();
    QTimer &POSTimer() { return timer_; }
    int tag() const { return tag_; }

private:
    PositionQuerySender &sender_;
    QTimer timer_;
    int tag_ = 0;
};

} // namespace tintor
