#pragma once
// A recorded measurement table for the replay tests, written by the recording code and attached to
// the simulation database as the database module attaches it.

#include "MeasurementRecord.h"
#include "MeasurementTable.h"
#include "SimulationReplay.h"

#include <QSqlDatabase>
#include <QSqlQuery>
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

// Records the rows into the job table "name" in folder and attaches its file as "sim" to the
// simulation database connection (created in memory when missing).
inline void recordSimulationTable(
    const QString &folder, const QString &name, const std::vector<MeasurementRecord> &records)
{
    QString path;
    {
        MeasurementTable table;
        table.setFolder(folder);
        ASSERT_TRUE(table.OpenMeasurementTable(name));
        for (const MeasurementRecord &record : records)
            ASSERT_TRUE(table.AppendMeasurement(record));
        ASSERT_TRUE(table.flush());
        path = table.path();
        table.CloseMeasurementTable();
    }
    const QString connection = QLatin1String(SimulationReplay::DefaultConnection);
    QSqlDatabase db = QSqlDatabase::contains(connection)
        ? QSqlDatabase::database(connection, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    if (!db.isOpen()) {
        db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db.open());
    }
    QSqlQuery attach(db);
    ASSERT_TRUE(attach.prepare(QStringLiteral("ATTACH DATABASE ? AS sim")));
    attach.addBindValue(path);
    ASSERT_TRUE(attach.exec());
}

// Closes and removes the simulation database connection again.
inline void dropSimulationDatabase()
{
    const QString connection = QLatin1String(SimulationReplay::DefaultConnection);
    {
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

} // namespace tintor::test
