// The measurement folder full at the job's end, with the console as it is composed: the records
// that could not be written reach the job's events, with the file that keeps them.
#include "ConsoleAssembly.h"
#include "ConsoleTestParts.h"
#include "HeadService.h"
#include "MeasurementModel.h"
#include "TFrmMain.h"
#include "TTinDataDm.h"
#include "TestSupport.h"
#include "tests/frame/FrameTestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tintor;
using namespace tintor::test;

namespace
{

TEST(ConsoleFullDiskTest, RecordsNotWrittenAtTheJobsEndReachItsEvents)
{
    const QString folder = smallFileSystem();
    if (folder.isEmpty())
        return; // ran in a child on the small file system
    TempHome home;
    ScreenParts parts;
    TTinDataDm data { parts.ctx };
    ASSERT_TRUE(data.create()) << data.lastError().toStdString();
    MeasurementModel measurements;
    measurements.headCount = 2;
    HeadService heads(measurements);
    LampAndPress around(home, parts.ctx.settings(), home.file(QStringLiteral("no-pipe")), 100);
    TFrmMain screen { parts.ctx, parts.dialogs, parts.shutdown, parts.commands };
    ConsoleAssembly console(parts.ctx, heads, measurements, data.db(), screen, around.surroundings(&data));

    MeasurementTable &table = console.measurementTable();
    // The table writes on the small file system, while the recovery folder in the home keeps room
    // for the file checked below.
    table.setFolder(folder);
    table.setRecoveryFolder(home.path());
    // The table is opened before the file system is filled, so only the later writes run out of
    // space.
    ASSERT_TRUE(table.OpenMeasurementTable(QStringLiteral("Full1")));
    const QString filler = fillFileSystem(folder);
    ASSERT_FALSE(filler.isEmpty());
    // Three thousand records, with two heads alternating and eight field numbers cycling; the
    // count reappears in the expected event text.
    const int count = 3000;
    for (int i = 0; i < count; ++i) {
        MeasurementRecord record;
        record.mk = static_cast<int16_t>(i % 2);
        record.bogenNr = i;
        record.feldNr = static_cast<int16_t>(i % 8);
        table.AppendMeasurement(record);
    }
    // Calls the write timer's handler directly, so the write to the full disk happens now rather
    // than on a timer tick.
    table.WriteToDiskTimerTimer();
    ASSERT_TRUE(table.writeFailing());
    table.CloseMeasurementTable();

    // The unwritten records are kept under the job's name with the suffix _not_stored.csv in the
    // recovery folder.
    const QString kept = home.path() + QStringLiteral("/Full1_not_stored.csv");
    ASSERT_TRUE(QFile::exists(kept));
    QStringList events;
    for (const QStringList &row : console.log().events().rows)
        events << row.join(QLatin1Char(' '));
    EXPECT_TRUE(events.join('\n').contains(
        QStringLiteral("3000 measurements not written into the measurement table: kept in ") + kept))
        << events.join('\n').toStdString();
    // Removes the filler file so the small file system has room again.
    QFile::remove(filler);
}

} // namespace
