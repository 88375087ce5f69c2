#pragma once

#include "HeadSimulation.h"
#include "RecordedTable.h"

#include <QObject>
#include <QString>

namespace tintor
{

class LineInput;
class MeasurementModel;

// The replay of a recorded measurement table in place of the heads: on every tick of the
// console's simulation timer it steps to the next record of the table (the first after opening or
// arming, and again after the last, so that a pass replays the job from its first record), reports
// "record/count", writes the record as a measurement frame in the heads' layout and, when the record's head
// is armed, feeds it into the protocol's line input, where it is processed like a received line. The table
// file is read once, read-only, when it is opened.
class SimulationReplay : public QObject, public HeadSimulation
{
    Q_OBJECT
public:
    static constexpr int FieldCount = RecordedTable::FieldCount;
    using Record = RecordedTable::Fields;

    SimulationReplay(LineInput &lines, MeasurementModel &model, QObject *parent = nullptr);
    ~SimulationReplay() override;

    // The table file the simulation screen chose; arming a head opens it when no table is open.
    void setTablePath(const QString &path) { tablePath_ = path; }
    const QString &tablePath() const { return tablePath_; }
    // Opens the table file (the chosen one when path is empty); the next tick replays its first
    // record.
    // False with a reason when it cannot be read (see RecordedTable); nothing is open then.
    bool open(const QString &path = {}, QString *error = nullptr);
    void close();
    bool isOpen() const { return open_; }
    // Path of the open table.
    const QString &tableName() const { return table_.path(); }
    int recordCount() const { return table_.count(); }
    // 1-based number of the record last replayed; 0 while nothing is open or before the first.
    int recordNumber() const { return open_ && !table_.isEmpty() ? current_ + 1 : 0; }

    // Back before the table's first record, which the next tick replays (a new job replays the
    // table from its start); nothing while no table is open.
    void rewind();
    // The console's simulation timer.
    void TimerSimTimer();
    // Interval of the simulation timer for replays per second ("Simulationspeed"); the design
    // speed 20 for none.
    static int intervalForSpeed(int hertz);

    // The simulation window's switches (process-wide simulation flag and "Save Data").
    void setActive(bool active) { active_ = active; }
    void setSaveData(bool saveData) { saveData_ = saveData; }

    // HeadSimulation
    bool simulationActive() const override { return active_; }
    bool simulationSaveData() const override { return saveData_; }
    void simulationArm() override;
    void simulationAllStopped() override;

    static QByteArray frameText(const QByteArray &field0, const Record &record)
    {
        return RecordedTable::frameText(field0, record);
    }

signals:
    // "record/count" for the simulation screen's status bar.
    void progressChanged(const QString &text);
    // The replay stands on the table's last record (the console clears its patch histories).
    void lastRecordReached();
    // The console's simulation timer runs while this is true.
    void runningChanged(bool running);
    // Arming a head found no table to open: the reason.
    void openFailed(const QString &reason);

private:
    LineInput &lines_;
    MeasurementModel &model_;
    QString tablePath_;
    RecordedTable table_;
    int current_ = -1; // the record last replayed; -1 before the first
    bool open_ = false;
    bool active_ = false;
    bool saveData_ = false;
};

} // namespace tintor
