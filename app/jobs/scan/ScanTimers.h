#pragma once

#include <QObject>
#include <QTimer>

namespace tintor
{

class ReferenceScan;

// The three timers of the scan in the running program: each runs while the scan enables it and
// calls its entry point.
class ScanTimers : public QObject
{
    Q_OBJECT
public:
    explicit ScanTimers(ReferenceScan &scan, QObject *parent = nullptr);

private:
    void follow();
    ReferenceScan &scan_;
    QTimer supervision_;
    QTimer arming_;
    QTimer multiTrigger_;
};

} // namespace tintor
