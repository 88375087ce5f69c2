#pragma once

#include "HeadSimulation.h"

#include <QObject>
#include <QString>
#include <array>
#include <vector>

namespace tintor
{

class LineInput;
class MeasurementModel;

// The replay of a recorded measurement table in place of the heads: on every tick of the
// console's simulation timer it steps to the next record of the table (back to the first after the
// last), reports "record/count", writes the record as a measurement frame in the heads' layout
// and, when the record's head is armed, feeds it into the protocol's line input, where it is
// processed like a received line. The table is read through the simulation database connection.
class SimulationReplay : public QObject, public HeadSimulation
{
    Q_OBJECT
public:
    static constexpr char DefaultConnection[] = "dbSim";
    // The frame is built from these fields of a record: MK, BogenNr, FeldNr, CH0 to CH14, Black,
    // Spot, Ref and speed.
    static constexpr int FieldCount = 22;
    using Record = std::array<qint64, FieldCount>;

    SimulationReplay(LineInput &lines, MeasurementModel &model,
        const QString &connection = QLatin1String(DefaultConnection), QObject *parent = nullptr);
    ~SimulationReplay() override;

    // Opens the table of that name in the simulation database (attached as "sim") and stands on
    // its first record. False with a reason when the connection or the table cannot be read.
    bool open(const QString &tableName, QString *error = nullptr);
    void close();
    bool isOpen() const { return open_; }
    const QString &tableName() const { return tableName_; }
    int recordCount() const { return static_cast<int>(records_.size()); }
    // 1-based number of the current record; 0 while nothing is open.
    int recordNumber() const { return open_ && !records_.empty() ? current_ + 1 : 0; }

    // Back to the table's first record (a new job replays the table from its start); nothing while
    // no table is open.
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

    // "T", field 0 as text, then " %8d", " %2d", fifteen " %4d", " %5d" and " %3d" from fields
    // 1, 2, 3 to 17, 20 and 21 (field 0 of the record array is not used).
    static QByteArray frameText(const QByteArray &field0, const Record &record);

signals:
    // "record/count" for the simulation screen's status bar.
    void progressChanged(const QString &text);
    // The replay stands on the table's last record (the console clears its patch histories).
    void lastRecordReached();
    // The console's simulation timer runs while this is true.
    void runningChanged(bool running);

private:
    LineInput &lines_;
    MeasurementModel &model_;
    QString connection_;
    QString tableName_;
    std::vector<Record> records_;
    std::vector<QByteArray> field0_; // field 0 as text
    int current_ = 0;
    bool open_ = false;
    bool active_ = false;
    bool saveData_ = false;
};

} // namespace tintor
