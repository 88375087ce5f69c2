// A recorded table playing the heads on the link: what the port answers to the host's commands,
// and when.
#include "ReplayHeadPort.h"

#include "HeadCommands.h"
#include "SimulationTestSupport.h"
#include "TestSupport.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace tintor;
using tintor::test::simulationRecord;

namespace
{

// Tests drive ReplayHeadPort only through its device-style calls (listDevices, open, write, read,
// queueStatus). The port reads time through a lambda that returns `now`, so a test moves time by
// assigning to `now`.
struct PortFixture : ::testing::Test {
    // Records of heads 0 and 1, 100 ms apart, with their times.
    RecordedTable table(int records)
    {
        std::vector<MeasurementRecord> rows;
        for (int i = 0; i < records; ++i)
            rows.push_back(simulationRecord(i % 2, 10 + i, i % 4));
        const QString path
            = test::recordSimulationTable(home.file(QStringLiteral("Meas")), QStringLiteral("Rec"), rows);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("times"));
            db.setDatabaseName(path);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            // This sets row n's datetime to a fixed start plus (n − 1) × 0.1 s, so consecutive
            // records are exactly 100 ms apart. %f keeps the milliseconds.
            EXPECT_TRUE(
                q.exec(QStringLiteral("UPDATE Rec SET datetime = strftime('%Y-%m-%dT%H:%M:%f', "
                                      "'2026-03-02 06:00:00', '+' || ((rowid - 1) * 0.1) || ' seconds')")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("times"));
        RecordedTable loaded;
        EXPECT_TRUE(loaded.load(path));
        return loaded;
    }
    // Each command is written and then followed by a single zero byte in its own write call.
    template <size_t N> void send(ReplayHeadPort &port, const std::array<uint8_t, N> &command)
    {
        uint32_t written = 0;
        const uint8_t zero = 0;
        ASSERT_EQ(port.write(command.data(), N, written), FT_OK);
        ASSERT_EQ(port.write(&zero, 1, written), FT_OK);
    }
    void arm(ReplayHeadPort &port, int position)
    {
        ArmFields fields;
        fields.position = static_cast<uint8_t>(position);
        fields.patchMask = HeadCommands::patchMask(4);
        send(port, HeadCommands::arm(fields));
    }
    QStringList lines(ReplayHeadPort &port)
    {
        // One read with a 64 KiB buffer takes everything the port has queued. The text is split on
        // CRLF, and empty pieces are dropped.
        uint8_t buffer[65536];
        uint32_t n = 0;
        EXPECT_EQ(port.read(buffer, sizeof buffer, n), FT_OK);
        const QString text = QString::fromLatin1(reinterpret_cast<const char *>(buffer), qsizetype(n));
        QStringList out = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        return out;
    }

    test::TempHome home;
    qint64 now = 0;
};

} // namespace

// The port is built at speed 2.0, with serials 61 and 62 and two zero entries. The records are 100
// ms apart, so they fall due at 0, 50, 100, 150, 200 and 250 ms. The steps therefore see 1 frame
// at 0, none at 49, 1 at 50, the 100 ms frame at 149, and the last three by 1000.
TEST_F(PortFixture, ArmedHeadsSendTheirRecordsAtTheRecordedPace)
{
    ReplayHeadPort port(table(6), 2.0, [this] { return now; }, { 61, 62, 0, 0 });
    uint32_t count = 0;
    ASSERT_EQ(port.listDevices(count), FT_OK);
    EXPECT_EQ(count, 1u);
    // Before open() the port answers FT_DEVICE_NOT_OPENED.
    EXPECT_EQ(port.queueStatus(count), FT_DEVICE_NOT_OPENED);
    ASSERT_EQ(port.open(0), FT_OK);
    // Switched on, the heads of heads.ini tell who they are; a position query asks again.
    QStringList seen = lines(port);
    // Two SYS lines appear on open, one for each non-zero serial.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0], QStringLiteral("SYS: MKID:0 NR:       1000 SER:    61 FW 1.07"));
    send(port, HeadCommands::positionQuery(1));
    EXPECT_EQ(lines(port), QStringList { QStringLiteral("SYS: MKID:1 NR:       1001 SER:    62 FW 1.07") });

    // Nothing before an arming; then, at twice the recorded pace, a record every 50 ms.
    EXPECT_TRUE(lines(port).isEmpty());
    arm(port, 0);
    arm(port, 1);
    const struct {
        qint64 at;
        int frames;
    } steps[] = { { 0, 1 }, { 49, 0 }, { 50, 1 }, { 149, 1 }, { 1000, 3 } };
    QStringList frames;
    for (const auto &step : steps) {
        now = step.at;
        const QStringList got = lines(port);
        EXPECT_EQ(got.size(), step.frames) << step.at;
        frames += got;
    }
    ASSERT_EQ(frames.size(), 6);
    EXPECT_TRUE(frames[0].startsWith(QStringLiteral("T0       10  0")));
    // A frame line is 99 characters long once its CRLF is stripped.
    EXPECT_EQ(frames[0].size(), 99);
    EXPECT_TRUE(frames[5].startsWith(QStringLiteral("T1       15  1")));
    EXPECT_TRUE(port.finished());
    EXPECT_EQ(port.sent(), 6);
}

// At speed 0 records go out as fast as they are read, but the order is kept. Head 1's waiting
// record holds back the head 0 records behind it, so only one line arrives until head 1 is armed,
// and then the other five follow.
TEST_F(PortFixture, RecordsOfAHeadNotArmedWaitForItsArmingThenPass)
{
    ReplayHeadPort port(table(6), 0, [this] { return now; }, { 61, 62, 0, 0 });
    ASSERT_EQ(port.open(0), FT_OK);
    lines(port);
    arm(port, 0);
    // As fast as read: head 0's first record, then head 1's waits for its arming.
    EXPECT_EQ(lines(port).size(), 1);
    now = 400;
    arm(port, 1);
    EXPECT_EQ(lines(port).size(), 5);

    // Stopped, head 1 sends no more; after the grace its records pass over.
    ReplayHeadPort stopped(table(6), 0, [this] { return now; }, { 61, 62, 0, 0 });
    now = 0;
    ASSERT_EQ(stopped.open(0), FT_OK);
    lines(stopped);
    arm(stopped, 0);
    arm(stopped, 1);
    send(stopped, HeadCommands::stop(1));
    EXPECT_EQ(lines(stopped).size(), 1);
    // Once the arming grace has passed since the stop, head 1's three records (rows 1, 3 and 5)
    // are skipped. Head 0's two remaining rows are sent, and the port counts them as finished.
    now = ReplayHeadPort::ArmingGraceMs;
    const QStringList rest = lines(stopped);
    EXPECT_EQ(rest.size(), 2);
    for (const QString &frame : rest)
        EXPECT_TRUE(frame.startsWith(QStringLiteral("T0")));
    EXPECT_EQ(stopped.skipped(), 3);
    EXPECT_TRUE(stopped.finished());
}
