/*
 * Tests HeadProtocol, which splits received bytes into lines and routes each line. Measurement
 * frames go to per-head panes or the debug pane and then on through the frame processor, the
 * recorder and the reading consumer; other lines go to the service pane and its log file. The
 * fixture builds the protocol stack from ProtocolStack with two heads in measuring mode.
 * RecordingStages is wired in as both the recorder and the measuring consumer, so every stage a
 * frame reaches is appended, in order, to one list. Further tests cover silent-head checks,
 * command pacing on the port, pane limits and the service log's archives.
 */
#include "HeadProtocol.h"

#include "FrameProcessor.h"
#include "HeadLink.h"
#include "HeadTestSupport.h"
#include "LanguageTexts.h"
#include "MeasurementFrame.h"
#include "MeasurementModel.h"
#include "MeasurementRecorder.h"
#include "PatchReading.h"
#include "ServiceStatusBar.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <random>

using namespace tintor;
using tintor::test::frameLine;
using tintor::test::ManualHeadClock;
using tintor::test::RecordingHeadPort;

namespace
{

// Records what reaches the stages after the protocol: the model (a frame counted), the
// measurement table and the production consumer.
class RecordingStages final : public MeasurementRecorder, public ReadingConsumer
{
public:
    // isOpen reports tableOpen, so only tests that set it expect frames to be appended to the
    // measurement table.
    bool isOpen() const override { return tableOpen; }
    void appendRecord(const MeasurementFrame &, int, std::string_view line) override
    {
        stages << "append";
        appended.append(LineModel::toQString(line));
    }
    void completeRecord(const PatchReading &) override { stages << "complete"; }
    // Keeps every reading so tests can check its head, patch, repeat counter and the values built
    // on the way.
    bool takeReading(const PatchReading &reading) override
    {
        stages << "handover";
        readings.push_back(reading);
        return true;
    }

    QStringList stages;
    QStringList appended;
    std::vector<PatchReading> readings;
    bool tableOpen = false;
};

// Answers both the run-state and the simulation queries from plain flags that tests switch between
// frames; the arm and all-stopped hooks do nothing.
struct TestRunState final : HeadRunState, HeadSimulation {
    bool webStopped() const override { return stopped; }
    bool checkHeads() const override { return check; }
    bool simulationActive() const override { return simulation; }
    bool simulationSaveData() const override { return saveData; }
    void simulationArm() override { }
    void simulationAllStopped() override { }
    bool stopped = false, check = false, simulation = false, saveData = false;
};

struct ProtocolFixture : ::testing::Test, tintor::test::ProtocolStack {
    ProtocolFixture()
    {
        model.headCount = 2;
        model.modes.Measuring = true;
        // pipeline is both the measuring consumer and the frames' recorder. The frameCounted
        // signal adds "begin", so a fully handled frame leaves begin, append, complete, handover.
        model.setConsumer(ConsumerMode::Measuring, &pipeline);
        frames.setRecorder(&pipeline);
        QObject::connect(&frames, &FrameProcessor::frameCounted, [this](int) { pipeline.stages << "begin"; });
    }

    void receive(const QByteArray &bytes)
    {
        // Passes the whole buffer in one call, as a port read would; splitting it into lines is
        // left to the protocol.
        protocol.ProcessReceivedBytes(
            reinterpret_cast<const uint8_t *>(bytes.constData()), static_cast<size_t>(bytes.size()));
    }

    RecordingStages pipeline;
    // The time stamp these tests expect the protocol to attach to service and debug lines.
    const QString stamp = QStringLiteral("261213_010203");
};

} // namespace

TEST_F(ProtocolFixture, ShortLinesGoToTheServicePaneWithTheirTime)
{
    // Three line ends give "T0", "S" and an empty line. Only "T0" carries the stamp after " --> "
    // in the service pane, and the empty line is not added there. The reception pane holds four
    // entries, two of them empty.
    receive("T0\r\nS\r\n\r\n");
    EXPECT_EQ(protocol.ServiceMemo().lines(), (QStringList { "T0 --> " + stamp, "S" }));
    // The reception pane shows what was received; it is not consumed.
    EXPECT_EQ(protocol.RxMemo().lines(), (QStringList { "T0", "S", "", "" }));
}

TEST_F(ProtocolFixture, FramesAreSortedBySpeed)
{
    // Each case sets the head's silence counter to 2 first; any frame, whatever its speed, resets
    // it to 0. Speed 0 goes to the debug pane only. Speed 1 is shown in the head pane but not
    // handed on. Speed 2 and above is shown and processed.
    const struct {
        int head;
        int speed;
        bool headPane, debugPane, processed;
    } cases[] = {
        { 0, 0, false, true, false }, // web standing: debug pane only
        { 1, 1, true, false, false }, // shown, too slow to process
        { 1, 2, true, false, true },
        { 0, 250, true, false, true },
    };
    for (const auto &c : cases) {
        const int headLines = protocol.MKMemo(c.head).count();
        const int debugLines = protocol.memoDebug().count();
        const size_t readings = pipeline.readings.size();
        model.heads[static_cast<size_t>(c.head)].silenceCounter = 2;
        receive(frameLine(c.head, 7, 3, c.speed) + "\r\n");
        EXPECT_EQ(protocol.MKMemo(c.head).count() - headLines, c.headPane ? 1 : 0) << c.speed;
        EXPECT_EQ(protocol.memoDebug().count() - debugLines, c.debugPane ? 1 : 0) << c.speed;
        EXPECT_EQ(pipeline.readings.size() - readings, c.processed ? 1u : 0u) << c.speed;
        EXPECT_EQ(model.heads[static_cast<size_t>(c.head)].silenceCounter, 0);
    }
    // A debug pane line is the frame followed by " - " and the stamp, unlike the service pane's "
    // --> ".
    EXPECT_EQ(protocol.memoDebug().text(0), QString::fromLatin1(frameLine(0, 7, 3, 0)) + " - " + stamp);
    EXPECT_TRUE(protocol.ServiceMemo().isEmpty());
}

TEST_F(ProtocolFixture, LinesThatAreNotFramesGoToTheServicePane)
{
    // 98 characters, one short of a full frame, so the line is treated as a service line and
    // stamped.
    const QByteArray shortFrame = frameLine(0, 7, 3, 25).left(98);
    QByteArray otherHead = frameLine(0, 7, 3, 25);
    // Sets the head digit at index 1 to 7, beyond the four heads. The line keeps its length,
    // appears in the service pane without a stamp, and yields no reading.
    otherHead[1] = '7';
    receive(shortFrame + "\r\n" + otherHead + "\r\n");
    EXPECT_EQ(protocol.ServiceMemo().lines(),
        (QStringList { QString::fromLatin1(shortFrame) + " --> " + stamp, QString::fromLatin1(otherHead) }));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(protocol.MKMemo(i).isEmpty());
    EXPECT_TRUE(pipeline.readings.empty()); // head 7 does not decode and is dropped silently
}

// Every line that begins like a measurement frame but is none counts as dropped, once.
TEST_F(ProtocolFixture, LinesThatStartLikeFramesButAreNoneAreCountedAsDropped)
{
    // Each case compares droppedFrames before and after one line, so a line can count at most
    // once. The lone "T", "T0", the 98-character frame, head 7 and the unreadable reference count
    // as dropped. Full frames, even at speed 0, and "Shello" do not.
    QByteArray otherHead = frameLine(0, 7, 3, 25);
    otherHead[1] = '7';
    QByteArray badReference = frameLine(1, 42, 5, 30);
    // Overwrites five characters at index 90, the reference field, so the reference cannot be
    // read.
    badReference.replace(90, 5, "  1?3");
    const struct {
        const char *label;
        QByteArray line;
        bool dropped;
    } cases[] = {
        { "frame", frameLine(0, 7, 3, 25), false },
        { "frame at standstill", frameLine(0, 8, 3, 0), false },
        { "service line", "Shello", false },
        { "lone T", "T", true },
        { "two characters", "T0", true },
        { "one short", frameLine(0, 7, 3, 25).left(98), true },
        { "head 7", otherHead, true },
        { "unreadable reference", badReference, true },
    };
    for (const auto &c : cases) {
        const std::int64_t before = protocol.droppedFrames();
        receive(c.line + "\r\n");
        EXPECT_EQ(protocol.droppedFrames() - before, c.dropped ? 1 : 0) << c.label;
    }
}

TEST_F(ProtocolFixture, FramePassesTheStagesInOrder)
{
    // Opens the table so the append and complete stages run.
    pipeline.tableOpen = true;
    receive(frameLine(1, 42, 5, 30) + "\r\n");
    EXPECT_EQ(pipeline.stages, (QStringList { "begin", "append", "complete", "handover" }));
    EXPECT_EQ(pipeline.appended, QStringList { QString::fromLatin1(frameLine(1, 42, 5, 30)) });
    ASSERT_EQ(pipeline.readings.size(), 1u);
    // Frame head 1 and patch 5 come out as head 2 and patch 6, so the reading numbers both from 1.
    EXPECT_EQ(pipeline.readings[0].head, 2);
    EXPECT_EQ(pipeline.readings[0].patch, 6);
    EXPECT_EQ(pipeline.readings[0].repeatCounter, 42);
    EXPECT_GT(pipeline.readings[0].visualDensity, 0); // curve and colour were built on the way
    EXPECT_NE(pipeline.readings[0].displayColour, 0u);
}

// A frame whose trigger index or reference cannot be read still synchronises its head's repeat
// count and stores its patch; one whose speed cannot be read is only shown.
TEST_F(ProtocolFixture, UnreadableLaterFieldsDropTheFrameAfterTheRepeatSync)
{
    // Each case overwrites one field of a 99-character frame: the trigger index at 88, the
    // reference at 90 or the speed at 96. A bad trigger index or reference still counts the frame
    // ("begin") but records nothing. A bad speed stops before counting. All three lines still
    // reach head pane 1.
    pipeline.tableOpen = true;
    const struct {
        const char *label;
        int first;
        const char *text;
        QStringList stages;
    } cases[] = {
        { "trigger index", 88, "x", { "begin" } },
        { "reference", 90, "  1?3", { "begin" } },
        { "speed", 96, " ?5", {} },
    };
    for (const auto &c : cases) {
        pipeline.stages.clear();
        QByteArray line = frameLine(1, 42, 5, 30, 3);
        line.replace(c.first, static_cast<int>(qstrlen(c.text)), c.text);
        // The replacements keep the line at 99 characters, so only the field content differs from
        // a good frame.
        ASSERT_EQ(line.size(), 99);
        receive(line + "\r\n");
        EXPECT_EQ(pipeline.stages, c.stages) << c.label;
        EXPECT_EQ(protocol.MKMemo(1).count() > 0, true) << c.label;
    }
    EXPECT_TRUE(pipeline.readings.empty());
}

TEST_F(ProtocolFixture, StoppedWebAndSimulationDecideTheRecording)
{
    // One TestRunState serves both hooks. With the web stopped and no simulation, a frame is only
    // shown. With simulation on, it is counted and handed on but not recorded. With simulation
    // saving data and the web running, it is appended again.
    TestRunState run;
    run.stopped = true;
    pipeline.tableOpen = true;
    protocol.setRunState(&run);
    protocol.setSimulation(&run);

    receive(frameLine(0, 1, 0, 30) + "\r\n");
    EXPECT_TRUE(pipeline.stages.isEmpty()); // shown only
    EXPECT_EQ(protocol.MKMemo(0).count(), 1);

    run.simulation = true;
    receive(frameLine(0, 2, 0, 30) + "\r\n");
    EXPECT_EQ(pipeline.stages, (QStringList { "begin", "handover" })); // not recorded

    pipeline.stages.clear();
    run.saveData = true;
    run.stopped = false;
    receive(frameLine(0, 3, 0, 30) + "\r\n");
    EXPECT_TRUE(pipeline.stages.contains("append"));
}

TEST_F(ProtocolFixture, TriggerOffsetCountsAcrossTheStrip)
{
    const std::vector<PatchReading> &readings = pipeline.readings;
    // Four enabled triggers with 4, 6, 8 and 10 patches. Strip 1 lists them in order and ends with
    // 0, and head 0 is armed with that strip.
    const int counts[] = { 4, 6, 8, 10 };
    for (int i = 0; i < 4; ++i) {
        TriggerDef trigger;
        trigger.triggerNo = static_cast<int16_t>(i + 1);
        trigger.patchCount = counts[i];
        trigger.enabled = true;
        model.tables.addTrigger(trigger);
    }
    TStrip strip;
    strip.stripNo = 1;
    strip.triggerNo = { 1, 2, 3, 4, 0 };
    model.tables.addStrip(strip);
    model.heads[0].armedStrip = 1;

    // Patch 5 is offset by the patch counts of the first three triggers, plus one: 5 + 4 + 6 + 8 +
    // 1 = 24. The head's lastPatch keeps the raw 5.
    receive(frameLine(0, 1, 5, 30, 3) + "\r\n");
    ASSERT_EQ(readings.size(), 1u);
    EXPECT_EQ(readings[0].patch, 5 + 4 + 6 + 8 + 1);
    EXPECT_EQ(readings[0].head, 1);
    EXPECT_GT(readings[0].visualDensity, 0);
    EXPECT_EQ(model.heads[0].lastPatch, 5);
}

TEST_F(ProtocolFixture, SpeedAndRepeatFrequencyShownForPresentHeads)
{
    // Speed and frequency appear in the status bar only once the head is marked present. Speed
    // field 25 reads "2.5 m/s", and with a repeat length of 6000 the frequency reads "4.2 Hz". A
    // repeat length of 0 leaves the frequency empty.
    model.counters.repeatLength = 6000;
    receive(frameLine(0, 1, 0, 25) + "\r\n");
    EXPECT_TRUE(status.text(ServiceStatusBar::Speed).isEmpty());
    protocol.setHeadPresent(0, true);
    receive(frameLine(0, 2, 0, 25) + "\r\n");
    EXPECT_EQ(status.text(ServiceStatusBar::Speed), "2.5 m/s");
    EXPECT_EQ(status.text(ServiceStatusBar::Frequency), "4.2 Hz");
    model.counters.repeatLength = 0;
    receive(frameLine(0, 3, 0, 25) + "\r\n");
    EXPECT_TRUE(status.text(ServiceStatusBar::Frequency).isEmpty());
}

TEST_F(ProtocolFixture, ServiceLinesAreLoggedAndIdentificationPassedOn)
{
    QStringList identified;
    QObject::connect(
        &protocol, &HeadProtocol::identificationLine, [&](const QString &line) { identified.append(line); });
    // After these lines the table path field reads "Default", and both lines are written, stamped,
    // to Default.log in the home folder. Only the "SYS: MKID" line is emitted as
    // identificationLine, also with its stamp.
    receive("SYS: MKID:1 NR:          8 SER:    62\r\nEboot\r\n");
    EXPECT_EQ(status.text(ServiceStatusBar::TablePath), "Default");
    QFile log(QDir(home.path()).filePath("Default.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(),
        ("SYS: MKID:1 NR:          8 SER:    62 --> " + stamp + "\nEboot --> " + stamp + "\n").toLatin1());
    EXPECT_EQ(identified, QStringList { "SYS: MKID:1 NR:          8 SER:    62 --> " + stamp });

    // With the table path at Meas/J0001, the next service line is logged beside it as J0001.log.
    // The Meas folder is created first so that file can be written.
    status.setText(ServiceStatusBar::TablePath, home.file("Meas/J0001"));
    QDir(home.path()).mkpath("Meas");
    receive("Mnext\r\n");
    EXPECT_TRUE(QFile::exists(home.file("Meas/J0001.log")));
}

TEST_F(ProtocolFixture, ServiceLogIsArchivedAtItsLimitAndKeepsFewArchives)
{
    protocol.serviceLog().setLimit(200);
    QByteArray noise;
    for (int i = 0; i < 60; ++i)
        noise += "Enoise " + QByteArray::number(i) + "\r\n";
    receive(noise);
    const QDir dir(home.path());
    qint64 total = 0;
    for (const QString &name : dir.entryList({ "Default*.log" }, QDir::Files)) {
        EXPECT_LE(QFileInfo(dir.filePath(name)).size(), 200) << name.toStdString();
        total += QFileInfo(dir.filePath(name)).size();
    }
    EXPECT_LE(total, 200 * (1 + ServiceLog::Archives)) << dir.entryList(QDir::Files).join(' ').toStdString();
    for (int k = 1; k <= ServiceLog::Archives; ++k)
        EXPECT_TRUE(dir.exists(QStringLiteral("Default_old%1.log").arg(k))) << k;
    EXPECT_FALSE(dir.exists(QStringLiteral("Default_old%1.log").arg(ServiceLog::Archives + 1)));
    QFile log(dir.filePath("Default.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().endsWith("Enoise 59 --> " + stamp.toLatin1() + "\n"));
    QFile newest(dir.filePath("Default_old1.log"));
    ASSERT_TRUE(newest.open(QIODevice::ReadOnly));
    EXPECT_FALSE(newest.readAll().startsWith("Enoise 0 "));
}

TEST_F(ProtocolFixture, ServiceLogIsNeverWrittenThroughALink)
{
    // Default.log is made a symbolic link to another file. The incoming service line must leave
    // that file's content unchanged while still appearing in the pane.
    const QString target = home.file("victim.txt");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("precious\n");
    }
    ASSERT_TRUE(QFile::link(target, home.file("Default.log")));
    receive("Eboot\r\n");
    EXPECT_EQ(protocol.ServiceMemo().lines().size(), 1); // still shown
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("precious\n"));
}

TEST_F(ProtocolFixture, SilentHeadIsReportedAfterFourChecksOnce)
{
    QList<int> silent;
    TestRunState run;
    run.check = true;
    protocol.setRunState(&run);
    // Heads 0 and 1 are present and checking is on. Each round, head 0 sends a frame and the check
    // timer ticks. Head 1 is reported once, at the fourth check, and never again. Afterwards it is
    // no longer present, its silence counter is 6 and the timer stays active.
    QObject::connect(&protocol, &HeadProtocol::headSilent, [&](int position) { silent.append(position); });
    protocol.setHeadPresent(0, true);
    protocol.setHeadPresent(1, true);
    for (int check = 1; check <= 6; ++check) {
        receive(frameLine(0, check, 0, 25) + "\r\n"); // head 1 talks, head 2 stays silent
        protocol.TimerHeadsCheckTimer();
        EXPECT_EQ(silent, check >= 4 ? QList<int> { 1 } : QList<int> {}) << check;
    }
    EXPECT_TRUE(protocol.headPresent(0));
    EXPECT_FALSE(protocol.headPresent(1));
    EXPECT_EQ(model.heads[1].silenceCounter, 6);
    EXPECT_TRUE(protocol.TimerHeadsCheck().isActive());

    // With checking off, a tick leaves the silence counter unchanged at 6.
    run.check = false;
    protocol.TimerHeadsCheckTimer();
    EXPECT_EQ(model.heads[1].silenceCounter, 6);
}

TEST(HeadProtocol, SilentHeadTextNamesTheHead)
{
    LanguageTexts texts;
    // Message 95 is the prefix and message 1 the head word, shown with a one-based number.
    // Position 2 takes message 3 instead.
    texts.setMessage(95, "No data: ");
    texts.setMessage(1, "Head");
    texts.setMessage(3, "HEAD");
    const char *expected[] = { "No data: Head 1", "No data: Head 2", "No data: HEAD 3", "No data: Head 4" };
    for (int position = 0; position < 4; ++position)
        EXPECT_EQ(HeadProtocol::SilentHeadText(texts, position), expected[position]);
}

TEST_F(ProtocolFixture, ArmIsPrecededByStopAndLeavesTheHeadActive)
{
    // Connects the link first, then clears the call log and the waits so that only the arm's
    // traffic is checked.
    link.ConnTimerTimer();
    port->calls.clear();
    clock.waits.clear();
    ArmFields fields;
    fields.patchMask = HeadCommands::patchMask(3);
    // Head number 2 addresses position 1, so model.heads[1] becomes active and the stop and arm
    // carry position 1. Each command is followed by a zero byte: 5 bytes of stop, then 31 of arm,
    // with waits of 180 and 150.
    protocol.SendArm(2, false, fields);
    EXPECT_TRUE(model.heads[1].active);
    const auto stop = HeadCommands::stop(1);
    const auto arm = HeadCommands::arm([&] {
        ArmFields f = fields;
        f.position = 1;
        return f;
    }());
    const QByteArray expected = QByteArray(reinterpret_cast<const char *>(stop.data()), 5) + '\0'
        + QByteArray(reinterpret_cast<const char *>(arm.data()), 31) + '\0';
    EXPECT_EQ(port->written(), expected);
    EXPECT_EQ(clock.waits, (std::vector<int> { 180, 150 }));

    port->calls.clear();
    // With the second argument true, no stop is sent: only the 31-byte arm and its zero byte, 32
    // bytes in all.
    protocol.SendArm(2, true, fields);
    EXPECT_EQ(port->written().size(), 32);
    protocol.SendStop(2);
    EXPECT_FALSE(model.heads[1].active);
}

TEST_F(ProtocolFixture, PositionQueryIsPaced)
{
    link.ConnTimerTimer();
    port->calls.clear();
    clock.waits.clear();
    // A query for position 3 writes two 5-byte commands, each followed by a zero byte, and waits
    // 20, 100 and 100. It does not mark the head active.
    protocol.SendPositionQuery(3);
    EXPECT_EQ(port->written(),
        QByteArray("\x1B"
                   "D\x03\r\n\x00\x1B"
                   "P\x03\r\n\x00",
            12));
    EXPECT_EQ(clock.waits, (std::vector<int> { 20, 100, 100 }));
    EXPECT_FALSE(model.heads[3].active);
}

TEST_F(ProtocolFixture, ConnectClearsPanesAndPresence)
{
    // Fills the service pane and head pane 0 and marks head 0 present. Connect clears both panes
    // and the presence, and its stop commands are written first.
    receive("Shello\r\n" + frameLine(0, 1, 0, 25) + "\r\n");
    protocol.setHeadPresent(0, true);
    link.ConnTimerTimer();
    protocol.Connect();
    EXPECT_FALSE(protocol.headPresent(0));
    EXPECT_TRUE(protocol.ServiceMemo().isEmpty());
    EXPECT_TRUE(protocol.MKMemo(0).isEmpty());
    // The four stop commands went out first.
    EXPECT_TRUE(port->written().startsWith(QByteArray("\x1B"
                                                      "D\x00\r\n\x00\x1B"
                                                      "D\x01\r\n\x00",
        12)));
}

TEST_F(ProtocolFixture, RandomBytesNeverGrowThePanes)
{
    // 4000 rounds from the fixed seed 11. Each round sends 1 to 1200 bytes mixing garbled frames,
    // line ends, letters from "TSRWEM" or a zero byte, and random bytes; every 211th round
    // advances the clock by 2500. No pane may pass its limit, and more than 100 readings must come
    // through, each for head 1 to 4.
    pipeline.tableOpen = true;
    std::mt19937 random(11);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> chunk(1, 1200);
    const QByteArray frame = frameLine(2, 5, 1, 25) + "\r\n";
    QByteArray buffer;
    for (int round = 0; round < 4000; ++round) {
        buffer.clear();
        const int n = chunk(random);
        while (buffer.size() < n) {
            const int kind = byte(random) % 8;
            if (kind == 0) {
                QByteArray garbled = frame;
                garbled[byte(random) % garbled.size()] = static_cast<char>(byte(random));
                buffer += garbled;
            } else if (kind == 1) {
                buffer += "\r\n";
            } else {
                buffer += static_cast<char>(kind == 2 ? "TSRWEM\0"[byte(random) % 7] : byte(random));
            }
        }
        if (round % 211 == 0)
            clock.advance(2500);
        receive(buffer);
        ASSERT_LE(protocol.RxMemo().count(), HeadLineAssembler::TrimAfterLine + 1);
        ASSERT_LE(protocol.ServiceMemo().count(), HeadProtocol::ServiceLimit);
        ASSERT_LE(protocol.memoDebug().count(), HeadProtocol::DebugLimit);
        for (int i = 0; i < 4; ++i)
            ASSERT_LE(protocol.MKMemo(i).count(), HeadProtocol::HeadPaneLimit);
    }
    EXPECT_GT(pipeline.readings.size(), 100u);
    for (const PatchReading &reading : pipeline.readings)
        EXPECT_TRUE(reading.head >= 1 && reading.head <= 4);
}

// A line that arrives while a line is being dispatched (a replay tick during a consumer's paced
// wait) is taken after it, in order, by the outer call.
TEST_F(ProtocolFixture, LinesArrivingDuringADispatchAreTakenInOrder)
{
    // While taking repeat 1, the consumer feeds two more lines into the protocol. They wait until
    // the outer line is finished and then run in order, giving repeats 1, 2 and 3. Head pane 0
    // ends with two lines and head pane 1 with one.
    struct Nesting final : ReadingConsumer {
        bool takeReading(const PatchReading &reading) override
        {
            repeats.push_back(reading.repeatCounter);
            if (reading.repeatCounter == 1) {
                const QByteArray second = frameLine(0, 2, 1, 30);
                const QByteArray third = frameLine(1, 3, 2, 30);
                protocol->lineReceived({ second.constData(), static_cast<size_t>(second.size()) });
                protocol->lineReceived({ third.constData(), static_cast<size_t>(third.size()) });
                EXPECT_EQ(repeats.size(), 1u); // not yet: the outer line is still being handed on
            }
            return true;
        }
        HeadProtocol *protocol = nullptr;
        std::vector<int> repeats;
    } nesting;
    nesting.protocol = &protocol;
    model.setConsumer(ConsumerMode::Measuring, &nesting);
    receive(frameLine(0, 1, 0, 30) + "\r\n");
    EXPECT_EQ(nesting.repeats, (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ(protocol.MKMemo(0).count(), 2);
    EXPECT_EQ(protocol.MKMemo(1).count(), 1);
    // A replayed line is not shown in the reception pane: only received bytes are.
    EXPECT_EQ(protocol.RxMemo().count(), 2);
}

// The console reads a stopped web from the heads' last-data ticks: every change of a head's pane.
TEST_F(ProtocolFixture, AHeadPaneChangeIsTheHeadsLastDataTick)
{
    // Every change of a head's pane sets that head's lastDataTick to the clock. The head 1 frame
    // sets only heads[1]. The standing-web frame goes to the debug pane, so heads[0] stays 0.
    // clearPanes changes every head's pane and stamps all of them.
    clock.advance(500);
    receive(frameLine(1, 1, 0, 30) + "\r\n");
    EXPECT_EQ(model.heads[1].lastDataTick, clock.tick());
    EXPECT_EQ(model.heads[0].lastDataTick, 0u);
    clock.advance(500);
    receive(frameLine(0, 2, 0, 0) + "\r\n"); // standing web: the debug pane, not the head's
    EXPECT_EQ(model.heads[0].lastDataTick, 0u);
    protocol.clearPanes();
    EXPECT_EQ(model.heads[0].lastDataTick, clock.tick());
    EXPECT_EQ(model.heads[3].lastDataTick, clock.tick());
}

// The service pane keeps the lines the configuration allows ("Maxmemo"): a smaller limit keeps the
// newest lines, a larger one keeps them all and takes more; the limit stays within 1 to 100 000.
TEST_F(ProtocolFixture, ServicePaneKeepsTheConfiguredNumberOfLines)
{
    LineModel &pane = protocol.ServiceMemo();
    for (int i = 1; i <= 10; ++i)
        pane.append(QStringLiteral("line %1").arg(i));
    const struct {
        int setting, limit, kept;
        const char *first;
    } cases[] = { { 4, 4, 4, "line 7" }, { 6, 6, 4, "line 7" }, { 0, 1, 1, "line 10" },
        { 1000000, HeadProtocol::MaxServiceLimit, 1, "line 10" } };
    for (const auto &c : cases) {
        protocol.setServiceLimit(c.setting);
        EXPECT_EQ(pane.limit(), c.limit) << c.setting;
        EXPECT_EQ(pane.count(), c.kept) << c.setting;
        EXPECT_EQ(pane.text(0), QLatin1String(c.first)) << c.setting;
    }
    protocol.setServiceLimit(3);
    for (int i = 11; i <= 15; ++i)
        protocol.AddServiceLine(QStringLiteral("line %1").arg(i));
    EXPECT_EQ(pane.count(), 3);
    EXPECT_TRUE(pane.text(0).startsWith(QStringLiteral("line 13")));
    EXPECT_EQ(pane.appended(), 15u);
}
