/*
 * Drives HeadLink through a RecordingHeadPort and a ManualHeadClock. The tests check the device
 * search on ConnTimer, polling on ComTimer, command writes, and the timed reset sequence of
 * HeadProtocol::Connect. The port records each operation with the clock tick at which it happened,
 * so both the order and the pacing of calls are compared. One test uses EventLoopHeadClock on its
 * own to check that waiting keeps Qt timers running.
 */
#include "HeadLink.h"

#include "FrameProcessor.h"
#include "HeadProtocol.h"
#include "HeadTestSupport.h"
#include "MeasurementModel.h"
#include "ServiceStatusBar.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace tintor;
using tintor::test::ManualHeadClock;
using tintor::test::RecordingHeadPort;

namespace
{

struct LinkFixture : ::testing::Test {
    LinkFixture()
    {
        // Ownership of the device moves to the API, and the raw pointer is kept to inspect and
        // steer the recorded calls.
        auto device = std::make_unique<RecordingHeadPort>(clock);
        port = device.get();
        api.setDevice(std::move(device));
        QObject::connect(&link, &HeadLink::bytesReceived, [this](const uint8_t *bytes, quint32 count) {
            received.append(reinterpret_cast<const char *>(bytes), count);
        });
    }

    // Members are built in declaration order, so the clock, API and status bar exist before the
    // link that is constructed from them.
    ManualHeadClock clock;
    RecordingHeadPort *port = nullptr;
    HeadPortApi api;
    ServiceStatusBar status;
    HeadLink link { api, clock, status };
    QByteArray received;
};

} // namespace

TEST_F(LinkFixture, WithoutDeviceTheSearchGoesOn)
{
    port->attached = 0;
    link.start();
    link.ConnTimerTimer();
    link.ConnTimerTimer();
    EXPECT_TRUE(link.ConnTimer().isActive());
    EXPECT_FALSE(link.connected());
    EXPECT_EQ(status.text(ServiceStatusBar::Device), "Not connected!");
    // With no device attached, the search only keeps ticking: no port call is made.
    EXPECT_TRUE(port->calls.empty());
}

TEST_F(LinkFixture, OpeningConfiguresTheLineAndStartsPolling)
{
    link.start();
    link.ConnTimerTimer();
    ASSERT_TRUE(link.connected());
    EXPECT_EQ(port->ops(), (QStringList { "open", "baud", "rts" }));
    EXPECT_EQ(port->calls[1].bytes, "250000");
    EXPECT_EQ(status.text(ServiceStatusBar::Device), "Device 1");
    EXPECT_EQ(status.text(ServiceStatusBar::Link), "Connected");
    EXPECT_FALSE(link.ConnTimer().isActive());
    EXPECT_TRUE(link.ComTimer().isActive());
    // On connecting, every one of the four heads' last-heard ticks is set to the current tick.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(link.headTick(i), clock.tick());
}

TEST_F(LinkFixture, FailedOpenLeavesBothTimersOff)
{
    link.OpenLink(); // no device chosen yet
    // Without a chosen device, open is attempted with 0xFFFFFFFF as its recorded argument, and the
    // link reports an error.
    EXPECT_EQ(port->calls.back().bytes, QByteArray::number(0xFFFFFFFFu));
    EXPECT_EQ(status.text(ServiceStatusBar::Link), "ERROR: not connected");

    port->failOpen = FT_DEVICE_NOT_OPENED;
    link.start();
    link.ConnTimerTimer();
    EXPECT_FALSE(link.connected());
    EXPECT_EQ(status.text(ServiceStatusBar::Link), "ERROR: not connected");
    // A failed open stops both timers, so the link does not retry by itself.
    EXPECT_FALSE(link.ConnTimer().isActive());
    EXPECT_FALSE(link.ComTimer().isActive());
}

TEST_F(LinkFixture, ReconnectionsWalkThroughTheAttachedDevices)
{
    port->attached = 2;
    link.start();
    // With two devices attached, successive reconnections open indexes 0, 1 and then 0 again.
    const int expectedIndex[] = { 0, 1, 0 };
    for (int round = 0; round < 3; ++round) {
        port->failQueue = false;
        link.ConnTimerTimer();
        ASSERT_TRUE(link.connected());
        EXPECT_EQ(port->calls.back().op, "rts");
        const auto open = std::find_if(
            port->calls.rbegin(), port->calls.rend(), [](const auto &call) { return call.op == "open"; });
        EXPECT_EQ(open->bytes, QByteArray::number(expectedIndex[round])) << round;
        // The device vanishes: the queue call fails, the link drops and the search resumes.
        port->failQueue = true;
        link.ComTimerTimer();
        EXPECT_FALSE(link.connected());
        EXPECT_TRUE(link.ConnTimer().isActive());
        EXPECT_FALSE(link.ComTimer().isActive());
    }
    // After the third round opened index 0, the device number reads 1.
    EXPECT_EQ(link.deviceNumber(), 1);
}

TEST_F(LinkFixture, CommandOpeningTheLinkEndsTheSearch)
{
    // Lost link, search running; an arm command reopens device 2 before the next search tick.
    port->attached = 2;
    link.start();
    // Setting the device number and opening directly, as a command does, connects and stops the
    // search before its next tick.
    link.setDeviceNumber(2);
    link.OpenLink();
    ASSERT_TRUE(link.connected());
    EXPECT_FALSE(link.ConnTimer().isActive());
    EXPECT_EQ(link.deviceNumber(), 2);
    EXPECT_EQ(status.text(ServiceStatusBar::Device), "Device 2");
}

TEST_F(LinkFixture, PollHandsQueuedBytesOnOnceAndGuardsAgainstReentry)
{
    link.ConnTimerTimer();
    port->incoming = "SYS: one\r\n";
    int nested = 0;
    QObject::disconnect(&link, &HeadLink::bytesReceived, nullptr, nullptr);
    // While the first hand-over is running, the handler calls the poll again. That inner call must
    // find the link busy and read nothing.
    QObject::connect(&link, &HeadLink::bytesReceived, [&](const uint8_t *bytes, quint32 count) {
        received.append(reinterpret_cast<const char *>(bytes), count);
        EXPECT_TRUE(link.busy());
        EXPECT_TRUE(link.reading());
        if (nested++ == 0) {
            port->incoming = "more";
            link.ComTimerTimer(); // a timer event during a paced wait: must not read again
            EXPECT_EQ(received, "SYS: one\r\n");
        }
    });
    link.ComTimerTimer();
    // what arrived meanwhile is read by the same poll, after the hand-over
    EXPECT_EQ(received, "SYS: one\r\nmore");
    // The handler runs twice: once for the first bytes and once for "more", which the outer poll
    // read after the first hand-over.
    EXPECT_EQ(nested, 2);
    EXPECT_FALSE(link.busy());
    EXPECT_FALSE(link.reading());
}

TEST_F(LinkFixture, CommandsCarryATrailingZeroByteAndNeedALink)
{
    // Without a link the command is refused and nothing is written.
    EXPECT_FALSE(link.SendCommand("abc"));
    EXPECT_TRUE(port->written().isEmpty());
    link.ConnTimerTimer();
    EXPECT_TRUE(link.SendCommand("abc"));
    EXPECT_EQ(port->written(), QByteArray("abc\0", 4));
}

TEST_F(LinkFixture, DisconnectClosesTheDevice)
{
    link.ConnTimerTimer();
    link.Disconnect();
    EXPECT_FALSE(link.connected());
    EXPECT_EQ(port->calls.back().op, "close");
    // The poll finds the link closed and restarts the device search.
    link.ComTimerTimer(); // finds the link down and goes back to searching
    EXPECT_TRUE(link.ConnTimer().isActive());
}

TEST_F(LinkFixture, ConnectResetsTheHeadsInOrderWithItsPauses)
{
    QStringList steps;
    MeasurementModel model;
    FrameProcessor frames(model);
    HeadProtocol protocol(link, status, model, frames);
    protocol.serviceLog().setFolder(QDir::tempPath());
    QObject::connect(&protocol, &HeadProtocol::headMarksReset,
        [&] { steps << "indicators" + QString::number(port->calls.size()); });
    QObject::connect(&protocol, &HeadProtocol::identificationReset,
        [&] { steps << "identification" + QString::number(port->calls.size()); });
    protocol.ServiceMemo().append(QStringLiteral("Sold line"));
    link.setDeviceNumber(1);
    const uint32_t start = clock.tick();
    protocol.Connect();

    // Both resets are signalled while the port still has no recorded call, that is, before the
    // link is opened.
    EXPECT_EQ(steps, (QStringList { "indicators0", "identification0" })); // before the link is opened
    EXPECT_TRUE(protocol.ServiceMemo().isEmpty()); // the panes are cleared after the reset
    EXPECT_EQ(port->ops(),
        (QStringList { "open", "baud", "rts", "write", "write", "write", "write", "rts", "dtr", "clrdtr" }));
    // Open, baud rate and RTS come at tick 0. The four stops follow 180 ticks apart, then RTS and
    // DTR at 720 and DTR cleared at 1120.
    const uint32_t expectedTicks[] = { 0, 0, 0, 0, 180, 360, 540, 720, 720, 1120 };
    for (size_t i = 0; i < port->calls.size(); ++i)
        EXPECT_EQ(port->calls[i].tick - start, expectedTicks[i]) << i;
    EXPECT_EQ(clock.tick() - start, 2120u); // 4 x 180, 400 of the DTR pulse, 1000 to settle
    // The fourth call is the stop for position 0. The literal is split so that "\x1B" does not
    // absorb the 'D', and the length of 6 keeps the trailing zero.
    EXPECT_EQ(port->calls[3].bytes,
        QByteArray("\x1B"
                   "D\x00\r\n\x00",
            6));
}

TEST(EventLoopHeadClock, WaitKeepsTimersRunning)
{
    EventLoopHeadClock clock;
    int fired = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++fired; });
    timer.start(10);
    const uint32_t start = clock.tick();
    // The wait runs the event loop, so the 10 ms timer fires during the 120 ms wait.
    clock.wait(120);
    EXPECT_GE(clock.tick() - start, 120u);
    EXPECT_GE(fired, 1); // the poll timers go on while commands are paced
}

TEST_F(LinkFixture, PollReadsEverythingWaitingEvenWhenTheQueueIsReportedInPieces)
{
    link.ConnTimerTimer();
    QByteArray waiting;
    for (int i = 0; waiting.size() < 20000; ++i)
        waiting += "line " + QByteArray::number(i) + "\r\n";
    port->incoming = waiting;
    // The queue size is reported at no more than 4095 bytes at a time, so the poll must keep
    // reading until the queue is empty instead of trusting a single report of about 20 000 bytes.
    port->queueReportLimit = 4095;
    link.ComTimerTimer();
    EXPECT_EQ(received, waiting);
    EXPECT_TRUE(port->incoming.isEmpty());
}
