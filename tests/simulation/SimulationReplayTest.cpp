// A recorded measurement table replayed through the protocol's line input, as if the heads sent it.
#include "SimulationReplay.h"

#include "HeadTestSupport.h"
#include "MeasurementFrame.h"
#include "SimulationTestSupport.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tintor;
using tintor::test::simulationRecord;

namespace
{

// The fixture works with two heads in measuring mode. Readings go to `collector`, so a test sees
// what the replayed lines turned into after the protocol parsed them.
struct ReplayFixture : ::testing::Test, test::ProtocolStack {
    ReplayFixture()
    {
        model.headCount = 2;
        model.modes.Measuring = true;
        model.setConsumer(ConsumerMode::Measuring, &collector);
    }
    // The replay is closed before its members and the ProtocolStack base are destroyed.
    ~ReplayFixture() override { replay.close(); }

    void recordTable(const std::vector<MeasurementRecord> &records)
    {
        path = test::recordSimulationTable(
            home.file(QStringLiteral("Meas")), QStringLiteral("Sim01"), records);
    }

    QString path;

    test::ReadingCollector collector;
    // Base classes are built before members, so `protocol` and `model` already exist when the
    // replay is built from them.
    SimulationReplay replay { protocol, model };
};

} // namespace

// Records (0, 10, 0), (1, 11, 1) and (0, 12, 2) become readings with head = first + 1, patch =
// third + 1 and repeat = second. The fourth tick wraps to the first record, giving the progress
// sequence "1/3", "2/3", "3/3", "last", "1/3".
TEST_F(ReplayFixture, RecordsReachReadingsThroughTheLineInputAndWrapAround)
{
    recordTable({ simulationRecord(0, 10, 0), simulationRecord(1, 11, 1), simulationRecord(0, 12, 2) });
    QSignalSpy running(&replay, &SimulationReplay::runningChanged);
    QString error;
    ASSERT_TRUE(replay.open(path, &error)) << error.toStdString();
    EXPECT_EQ(replay.recordCount(), 3);
    EXPECT_EQ(replay.recordNumber(), 0); // the first tick replays the first record
    EXPECT_TRUE(model.simulationTableOpen);
    ASSERT_EQ(running.count(), 1);
    EXPECT_TRUE(running.at(0).at(0).toBool());
    model.heads[0].active = true;
    model.heads[1].active = true;

    QStringList progress;
    QObject::connect(
        &replay, &SimulationReplay::progressChanged, [&](const QString &text) { progress << text; });
    QObject::connect(
        &replay, &SimulationReplay::lastRecordReached, [&] { progress << QStringLiteral("last"); });
    for (int tick = 0; tick < 4; ++tick)
        replay.TimerSimTimer();
    // One pass from the first record, then the first again.
    EXPECT_EQ(progress, (QStringList { "1/3", "2/3", "3/3", "last", "1/3" }));
    const struct {
        int head, patch, repeat;
    } expected[] = { { 1, 1, 10 }, { 2, 2, 11 }, { 1, 3, 12 }, { 1, 1, 10 } };
    ASSERT_EQ(collector.readings.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(collector.readings[i].head, expected[i].head) << i;
        EXPECT_EQ(collector.readings[i].patch, expected[i].patch) << i;
        EXPECT_EQ(collector.readings[i].repeatCounter, expected[i].repeat) << i;
        EXPECT_GT(collector.readings[i].visualDensity, 0) << i;
    }
    // The replayed lines were sorted like received ones.
    EXPECT_EQ(protocol.MKMemo(0).count(), 3);
    EXPECT_EQ(protocol.MKMemo(1).count(), 1);
    // This is the text that simulationRecord(1, 11, 1) must replay to. Channels run 301, 341, …
    // 621; reference is 4000 and speed is 25. All other fields stay zero.
    EXPECT_EQ(protocol.MKMemo(1).text(0), QString::fromLatin1(SimulationReplay::frameText("1", [] {
        SimulationReplay::Record r {};
        r[1] = 11;
        r[2] = 1;
        for (int k = 0; k < 9; ++k)
            r[static_cast<size_t>(3 + k)] = 300 + 40 * k + 1;
        r[20] = 4000;
        r[21] = 25;
        return r;
    }())));

    replay.close();
    EXPECT_FALSE(replay.isOpen());
    EXPECT_FALSE(model.simulationTableOpen);
    EXPECT_FALSE(running.last().at(0).toBool());
    // After close, a tick adds no progress; the count stays at the five entries from before.
    replay.TimerSimTimer(); // closed: nothing happens
    EXPECT_EQ(progress.size(), 5);
}

// Heads are armed by position: heads[1] and heads[3] are active. Only the records for positions 1
// and 3 reach readings, as heads 2 and 4. Position 0's record is dropped before the line memo, and
// position 7 lies outside 0–3.
TEST_F(ReplayFixture, OnlyArmedHeadsZeroToThreeAreFed)
{
    recordTable({ simulationRecord(0, 1, 0), simulationRecord(1, 2, 0), simulationRecord(3, 3, 0),
        simulationRecord(7, 4, 0) });
    ASSERT_TRUE(replay.open(path));
    model.heads[1].active = true; // head 1 (position 0) is not armed
    model.heads[3].active = true;
    for (int tick = 0; tick < 4; ++tick)
        replay.TimerSimTimer();
    ASSERT_EQ(collector.readings.size(), 2u);
    EXPECT_EQ(collector.readings[0].head, 2);
    EXPECT_EQ(collector.readings[1].head, 4);
    EXPECT_TRUE(protocol.MKMemo(0).isEmpty());
}

// With setSimulation set, SendArm and SendStop reach the replay instead of the link. SendArm(1, …)
// arms heads[0] and rewinds to record 0. The spy is created after open, so it sees only the true
// from arming and the false when SendStop leaves no head armed.
TEST_F(ReplayFixture, ArmingStartsAgainFromTheFirstRecord)
{
    recordTable({ simulationRecord(0, 1, 0), simulationRecord(0, 2, 1), simulationRecord(0, 3, 2) });
    ASSERT_TRUE(replay.open(path));
    replay.setActive(true);
    protocol.setSimulation(&replay);
    QSignalSpy running(&replay, &SimulationReplay::runningChanged);
    replay.TimerSimTimer();
    replay.TimerSimTimer();
    EXPECT_EQ(replay.recordNumber(), 2);
    protocol.SendArm(1, false, ArmFields {}); // in simulation nothing is sent
    EXPECT_EQ(replay.recordNumber(), 0);
    replay.TimerSimTimer();
    EXPECT_EQ(replay.recordNumber(), 1);
    EXPECT_TRUE(model.heads[0].active);
    ASSERT_EQ(running.count(), 1);
    EXPECT_TRUE(running.at(0).at(0).toBool());
    protocol.SendStop(1); // no head armed any more: the replay stops
    ASSERT_EQ(running.count(), 2);
    EXPECT_FALSE(running.at(1).at(0).toBool());
    // This clears the protocol's pointer before teardown, because the replay member is destroyed
    // before the ProtocolStack base.
    protocol.setSimulation(nullptr);
}

// Arming opens the table chosen with setTablePath. A missing file is reported through openFailed
// with its name in the text, and it leaves the replay closed.
TEST_F(ReplayFixture, ArmingOpensTheChosenTableOrTellsWhyItCannot)
{
    replay.setActive(true);
    protocol.setSimulation(&replay);
    QSignalSpy failed(&replay, &SimulationReplay::openFailed);
    replay.setTablePath(home.file(QStringLiteral("Meas/Missing.DB")));
    protocol.SendArm(1, false, ArmFields {});
    EXPECT_FALSE(replay.isOpen());
    ASSERT_EQ(failed.count(), 1);
    EXPECT_TRUE(failed.at(0).at(0).toString().contains(QStringLiteral("Missing.DB")));

    recordTable({ simulationRecord(0, 1, 0), simulationRecord(0, 2, 1) });
    replay.setTablePath(path);
    protocol.SendArm(1, false, ArmFields {});
    EXPECT_TRUE(replay.isOpen());
    EXPECT_EQ(replay.recordCount(), 2);
    protocol.setSimulation(nullptr);
}

// frameText must give byte for byte what EncodeMeasurementFrame gives. Index 1 is the repeat
// counter, 2 the patch, 3–11 the nine channels, 17 the trigger index, 20 the reference and 21 the
// speed. Indexes 18 and 19 are ignored.
TEST(SimulationReplay, FrameTextIsTheHeadsLayout)
{
    MeasurementFrame frame;
    frame.head = 2;
    frame.repeatCounter = 1234567;
    frame.patch = 5;
    SimulationReplay::Record record {};
    record[1] = frame.repeatCounter;
    record[2] = frame.patch;
    for (int k = 0; k < 9; ++k) {
        frame.channels[static_cast<size_t>(k)] = 100 * (k + 1);
        record[static_cast<size_t>(3 + k)] = 100 * (k + 1);
    }
    frame.triggerIndex = 3;
    record[17] = 3; // CH14
    record[18] = 777; // Black and Spot are not written
    record[19] = 888;
    frame.reference = 4321;
    record[20] = 4321;
    frame.speed = 25;
    record[21] = 25;
    std::array<char, MeasurementFrame::Length> encoded {};
    ASSERT_TRUE(EncodeMeasurementFrame(frame, encoded));
    EXPECT_EQ(SimulationReplay::frameText("2", record), QByteArray(encoded.data(), MeasurementFrame::Length));
    // Field 0 is written as it stands; a value too wide widens the line.
    EXPECT_EQ(SimulationReplay::frameText("12", record).size(), MeasurementFrame::Length + 1);
    EXPECT_EQ(SimulationReplay::frameText("", record).size(), MeasurementFrame::Length - 1);
}

TEST(SimulationReplay, TimerIntervalFollowsTheSpeed)
{
    // The results match 1000 / speed, truncated: 1000 / 20 = 50 and 1000 / 70 = 14.28 → 14. Speed
    // 0 gets the 50 ms of speed 20 instead of a division.
    EXPECT_EQ(SimulationReplay::intervalForSpeed(20), 50);
    EXPECT_EQ(SimulationReplay::intervalForSpeed(70), 14);
    EXPECT_EQ(SimulationReplay::intervalForSpeed(0), 50);
}
