// The console's simulation timer steps a recorded table into the head protocol's line input.
#include "ConsoleAssembly.h"
#include "ConsoleTestParts.h"
#include "HeadService.h"
#include "MeasurementModel.h"
#include "SimulationTestSupport.h"
#include "TFrmMain.h"
#include "TTinDataDm.h"
#include "TestSupport.h"
#include "tests/frame/FrameTestSupport.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace tintor;
using namespace tintor::test;

TEST(ConsoleReplayTest, SimulationTimerFeedsTheRecordedTableWhileItIsOpen)
{
    TempHome home;
    ScreenParts parts;
    ASSERT_EQ(QProcess::execute(binFile(QStringLiteral("tintor-tool")), { QStringLiteral("demo-data") }), 0);
    TTinDataDm data { parts.ctx };
    ASSERT_TRUE(data.create()) << data.lastError().toStdString();
    const QString table = recordSimulationTable(home.file(QStringLiteral("Meas")), QStringLiteral("Sim01"),
        { simulationRecord(0, 41, 0), simulationRecord(1, 42, 0), simulationRecord(0, 43, 0) });

    MeasurementModel measurements;
    measurements.headCount = 2;
    HeadService heads(measurements);
    heads.protocol().serviceLog().setFolder(home.path());
    LampAndPress around(home, parts.ctx.settings(), home.file(QStringLiteral("no-pipe")), 100);
    TFrmMain screen { parts.ctx, parts.dialogs, parts.shutdown, parts.commands };
    {
        ConsoleAssembly console(
            parts.ctx, heads, measurements, data.db(), screen, around.surroundings(&data));
        EXPECT_FALSE(console.TimerSim().isActive());
        QString error;
        ASSERT_TRUE(console.simulation().open(table, &error)) << error.toStdString();
        EXPECT_TRUE(console.TimerSim().isActive());
        EXPECT_EQ(console.TimerSim().interval(), 50); // the design speed of 20 replays a second
        measurements.heads[0].active = true;
        measurements.heads[1].active = true;

        // Three ticks of the timer: the three records from the first.
        for (int tick = 0; tick < 3; ++tick)
            emit console.TimerSim().timeout();
        EXPECT_EQ(heads.protocol().MKMemo(1).count(), 1);
        EXPECT_EQ(heads.protocol().MKMemo(0).count(), 2);
        EXPECT_EQ(measurements.counters.unconsumedFrames, 3); // no job runs: nobody takes them

        // A job accepted while the table is open replays it from its first record on the next tick.
        emit console.TimerSim().timeout();
        emit console.TimerSim().timeout();
        ASSERT_EQ(console.simulation().recordNumber(), 2);
        ASSERT_TRUE(console.runTemplate(QStringLiteral("Demo"), error)) << error.toStdString();
        EXPECT_EQ(console.simulation().recordNumber(), 0);
        emit console.TimerSim().timeout();
        EXPECT_EQ(console.simulation().recordNumber(), 1);

        console.simulation().close();
        EXPECT_FALSE(console.TimerSim().isActive());
    }
}
