#pragma once

#include <QString>
#include <QtGlobal>

namespace tintor
{

// The log screen's run grids as the console fills them while a job runs. Implemented by the log
// and statistics screen; each call writes one row (the screen numbers and stamps event rows).
class LogScreenRows
{
public:
    virtual ~LogScreenRows() = default;
    // An event row with the current date and time.
    virtual void addEventRow(const QString &text) = 0;
    // An alarm row: the main alarm list's row number, the local time (ms since the epoch), the
    // error entry and its text. The screen reuses its first data row while that is still empty.
    virtual void addAlarmRow(int rowNumber, qint64 msecsSinceEpoch, int entry, const QString &text) = 0;
    // The running statistics of a field changed (EvaluationModel::statistics holds them).
    virtual void refreshStatistics(int field, int head) = 0;
};

} // namespace tintor
