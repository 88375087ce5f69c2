// The console's simulation timer steps a recorded table into the head protocol's line input.
#include "ConsoleAssembly.h"
#include "HeadService.h"
#include "LampDriver.h"
#include "LampOptions.h"
#include "LampTimer.h"
#include "LocalPipeTransport.h"
#include "MeasurementModel.h"
#include "MeasurementTable.h"
#include "PressClock.h"
#include "PressSender.h"
#include "Settings.h"
#include "SigTowerLibrary.h"
#include "TFrmMain.h"
#include "TTinDataDm.h"
#include "tests/common/TestSupport.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace tintor;
using namespace tintor::test;

namespace
{

class IdleLampTimer final : public LampTimer
{
public:
    void start(int) override { }
    void stop() override { }
    bool isActive() const override { return false; }
};

} // namespace

TEST(ConsoleReplayTest, SimulationTimerFeedsTheRecordedTableWhileItIsOpen)
{
    TempHome home;
    ASSERT_EQ(QProcess::execute(binFile(QStringLiteral("tintor-tool")), { QStringLiteral("demo-data") }), 0);
    TTinDataDm data;
    ASSERT_TRUE(data.create()) << data.lastError().toStdString();

    // A table recorded by the recording code, attached to the simulation database.
    QString path;
    {
        MeasurementTable table;
        table.setFolder(home.file(QStringLiteral("Meas")));
        ASSERT_TRUE(table.OpenMeasurementTable(QStringLiteral("Sim01")));
        for (int repeat = 1; repeat <= 2; ++repeat) {
            MeasurementRecord record;
            record.mk = static_cast<int16_t>(repeat - 1);
            record.bogenNr = 40 + repeat;
            record.channel = { 300, 340, 380, 420, 460, 500, 540, 580, 620 };
            record.ref = 4000;
            record.speed = 25;
            ASSERT_TRUE(table.AppendMeasurement(record));
        }
        ASSERT_TRUE(table.flush());
        path = table.path();
        table.CloseMeasurementTable();
    }
    const QString connection = QLatin1String(SimulationReplay::DefaultConnection);
    QSqlDatabase sim = QSqlDatabase::contains(connection) ? QSqlDatabase::database(connection, false)
                                                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    if (!sim.isOpen()) {
        sim.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(sim.open());
    }
    {
        QSqlQuery attach(sim);
        ASSERT_TRUE(attach.prepare(QStringLiteral("ATTACH DATABASE ? AS sim")));
        attach.addBindValue(path);
        ASSERT_TRUE(attach.exec());
    }

    MeasurementModel measurements;
    measurements.headCount = 2;
    HeadService heads(measurements);
    heads.protocol().setServiceLogFolder(home.path());
    const Settings lampSettings;
    SettingsLampOptions lampOptions(lampSettings);
    IdleLampTimer lampTimer;
    SigTowerLibrary noLibrary(home.file(QStringLiteral("nowhere/libsigtower.so")));
    LampDriver lamp(noLibrary, lampOptions, lampTimer);
    SteadyPressClock pressClock;
    LocalPipeTransport pipe(home.file(QStringLiteral("no-pipe")), pressClock, 100);
    PressSender press(pipe, pressClock);
    TFrmMain screen;
    {
        ConsoleAssembly console(heads, measurements, data.db(), screen, ConsoleSurroundings { lamp, press, &data });
        EXPECT_FALSE(console.TimerSim().isActive());
        QString error;
        ASSERT_TRUE(console.simulation().open(QStringLiteral("Sim01"), &error)) << error.toStdString();
        EXPECT_TRUE(console.TimerSim().isActive());
        EXPECT_EQ(console.TimerSim().interval(), 50); // the design speed of 20 replays a second
        measurements.heads[0].active = true;
        measurements.heads[1].active = true;

        // Two ticks of the timer: the second record, then the first again.
        emit console.TimerSim().timeout();
        emit console.TimerSim().timeout();
        EXPECT_EQ(heads.protocol().MKMemo(1).count(), 1);
        EXPECT_EQ(heads.protocol().MKMemo(0).count(), 1);
        EXPECT_EQ(measurements.counters.unconsumedFrames, 2); // no job runs: nobody takes them

        console.simulation().close();
        EXPECT_FALSE(console.TimerSim().isActive());
    }
    QSqlDatabase::database(connection, false).close();
}
