/*
 * Steps a loaded recorded table one record per simulation-timer tick and feeds each record whose
 * head is active into the line input as a frame text. open, close and rewind only set current_ and
 * the open flag, and the next tick acts on them. A tick wraps from the last record back to the
 * first, resets the model's web position at both ends and signals the last record. runningChanged
 * tells the console when its timer should run.
 */
#include "SimulationReplay.h"

#include "EngineLimits.h"
#include "LineInput.h"
#include "MeasurementModel.h"

#include <cmath>

namespace tintor
{

SimulationReplay::SimulationReplay(LineInput &lines, MeasurementModel &model, QObject *parent)
    : QObject(parent)
    , lines_(lines)
    , model_(model)
{
}

SimulationReplay::~SimulationReplay()
{
    close();
}

bool SimulationReplay::open(const QString &path, QString *error)
{
    close();
    // An empty path falls back to the one given to setTablePath; a failed load leaves the replay
    // closed because close ran first.
    if (!table_.load(path.isEmpty() ? tablePath_ : path, error))
        return false;
    current_ = -1;
    open_ = true;
    model_.simulationTableOpen = true;
    emit runningChanged(true);
    return true;
}

void SimulationReplay::close()
{
    if (!open_)
        return;
    open_ = false;
    table_ = RecordedTable {};
    current_ = 0;
    model_.simulationTableOpen = false;
    emit runningChanged(false);
}

void SimulationReplay::rewind()
{
    if (open_)
        current_ = -1;
}

void SimulationReplay::simulationArm()
{
    if (!open_) {
        QString error;
        if (!open({}, &error))
            emit openFailed(error);
        return;
    }
    rewind();
    emit runningChanged(true);
}

void SimulationReplay::simulationAllStopped()
{
    emit runningChanged(false);
}

int SimulationReplay::intervalForSpeed(int hertz)
{
    if (hertz <= 0)
        hertz = 20;
    // 20 Hz gives round(1000 / 20) = 50 ms; 0 or a negative rate is taken as 20 Hz.
    return static_cast<int>(std::lround(1000.0 / hertz));
}

void SimulationReplay::TimerSimTimer()
{
    if (!open_ || table_.isEmpty())
        return;
    const int count = recordCount();
    // From -1 the first tick lands on 0; with 3 records current_ goes 0, 1, 2, then back to 0.
    current_ = current_ >= count - 1 ? 0 : current_ + 1;
    emit progressChanged(QStringLiteral("%1/%2").arg(current_ + 1).arg(count));
    const RecordedTable::Row &row = table_.rows()[static_cast<size_t>(current_)];
    const QByteArray frame = frameText(row.head, row.fields);
    bool whole = false;
    const int head = row.head.toInt(&whole);
    if (whole && head >= 0 && head < HeadPositions && model_.heads[static_cast<size_t>(head)].active)
        lines_.lineReceived({ frame.constData(), static_cast<size_t>(frame.size()) });
    // Replaying starts again at either end of the table: the web position counts from 0.
    if (current_ == 0 || current_ == count - 1)
        model_.resetWebPosition();
    if (current_ == count - 1)
        emit lastRecordReached();
}

} // namespace tintor
