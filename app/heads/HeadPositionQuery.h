#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

namespace tintor
{

// QueryHeadPositions: POSTimer asks positions 0, 1, 2, 3 to report, twice each, one every 450 ms.
class HeadPositionQuery : public QObject
{
    Q_OBJECT
public:
    static constexpr int IntervalMs = 450;
    static constexpr int LastTag = 7;

    explicit HeadPositionQuery(QObject *parent = nullptr);

    // Sends the position query for a position 0..3 (SendPositionQuery of the head protocol).
    std::function<void(int position)> sendPositionQuery;

    // Starts POSTimer with tag 0 (the console's "Position" button).
    void QueryHeadPositions();
    void POSTimerTimer();
    QTimer &POSTimer() { return timer_; }
    int tag() const { return tag_; }

private:
    QTimer timer_;
    int tag_ = 0;
};

} // namespace tintor
