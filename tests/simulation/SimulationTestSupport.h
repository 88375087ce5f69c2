#pragma once
// A recorded measurement table for the replay tests, written by the recording code.

#include "MeasurementRecord.h"
#include "MeasurementTable.h"
#include "SimulationReplay.h"

#include <gtest/gtest.h>
#include <vector>

namespace tintor::test
{

// A record of head position head, repeat counter repeat and strip patch patch at the given speed.
inline MeasurementRecord simulationRecord(int head, int repeat, int patch, int speed = 25)
{
    MeasurementRecord record;
    record.mk = static_cast<int16_t>(head);
    record.bogenNr = repeat;
    record.feldNr = static_cast<int16_t>(patch);
    for (int k = 0; k < MeasurementRecord::Channels; ++k)
        record.channel[static_cast<size_t>(k)] = 300 + 40 * k + patch;
    record.ref = 4000;
    record.speed = speed;
    return record;
}

// Records the rows into the job table "name" in folder and gives the table file's path.
inline QString recordSimulationTable(
    const QString &folder, const QString &name, const std::vector<MeasurementRecord> &records)
{
    MeasurementTable table;
    table.setFolder(folder);
    EXPECT_TRUE(table.OpenMeasurementTable(name));
    for (const MeasurementRecord &record : records)
        EXPECT_TRUE(table.AppendMeasurement(record));
    EXPECT_TRUE(table.flush());
    const QString path = table.path();
    table.CloseMeasurementTable();
    return path;
}

} // namespace tintor::test
