/*
 * Tests PressSender against a real pipe server on a local socket. The fixture cases check that
 * records land in the server's store planes, how data selection, difference clamping and the clear
 * command behave, and that the serial and ethernet channels do not use the pipe. The
 * PressSenderLink cases drive the link state with a test clock: after a failed transaction,
 * records are held and only the newest per patch is kept until a due keep-alive gets through.
 * Further cases use a transport that always raises an error and a bare socket server that answers
 * with unexpected bytes. The last checks where the pipe name and the options come from.
 */
#include "PressSender.h"

#include "FileRegistryStore.h"
#include "LocalPipeTransport.h"
#include "OpcPipeName.h"
#include "PipeSocketPlace.h"
#include "PipeTestServer.h"
#include "PressPipeName.h"
#include "PressTestSupport.h"
#include "SerialPressQueue.h"
#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace tintor;
using tintor::test::opcOptions;
using tintor::test::PipeTestServer;
using tintor::test::TestPressClock;

namespace
{

// A press clock that another thread moves.
class SharedPressClock final : public PressClock
{
public:
    // Reading and advancing go through one atomic, so a client thread calling the transport can
    // read the clock while the serving thread moves it on; it starts at 1000 ms.
    std::uint32_t tick() const override { return now_.load(); }
    void advance(std::uint32_t ms) { now_ += ms; }

private:
    std::atomic<std::uint32_t> now_ { 1000 };
};

// Stands in for the serial output and keeps every line handed to it, in order, so a test can
// compare exactly what PressSender queued.
class CollectingSerialQueue final : public SerialPressQueue
{
public:
    void appendPressLine(const QByteArray &line) override { lines.append(line); }
    QByteArrayList lines;
};

// The client and a real server on a local socket.
class PressSenderTest : public ::testing::Test
{
protected:
    // Members are built in declaration order: the server must exist before the transport takes its
    // name, and the transport and clock before the sender that holds them.
    PipeTestServer server;
    SteadyPressClock steady;
    // A generous limit: these tests are about what arrives, not about time (see PressSenderLink).
    LocalPipeTransport transport { server.name(), steady, 10000 };
    PressSender sender { transport, steady };

    // A server that failed to start fails the test with its error text; every test then starts
    // from the active OPC options with all patches selected.
    void SetUp() override
    {
        ASSERT_TRUE(server.started()) << server.error().toStdString();
        sender.setOptions(opcOptions());
    }
    // The listener serves one message after another: once a later transaction is answered,
    // every earlier record has been stored.
    void settle() { ASSERT_TRUE(transport.call("REFERESH").ok()); }
    // Reads one cell of the server's store by plane, head and patch.
    double value(StorePlane plane, int head, int patch) { return server.store().value(plane, head, patch); }
};

TEST_F(PressSenderTest, RecordReachesTheServerStore)
{
    // The expectations below show how the arguments land: ink 3, head 2, patch 7, density 145,
    // difference -12, sheet 1234 and colour 65280; the density arrives divided by 100, so 145 is
    // stored as 1.45.
    sender.SendPressRecord(3, 2, 7, 145, -12, 1234, 65280);
    settle();
    EXPECT_TRUE(sender.connected());
    EXPECT_TRUE(sender.connectedShown());
    EXPECT_TRUE(sender.errorText().isEmpty());
    EXPECT_EQ(value(StorePlane::Ink, 2, 7), 3.0);
    EXPECT_EQ(value(StorePlane::Sheet, 2, 7), 1234.0);
    EXPECT_DOUBLE_EQ(value(StorePlane::Density, 2, 7), 1.45);
    EXPECT_EQ(value(StorePlane::Difference, 2, 7), -12.0);
    EXPECT_EQ(value(StorePlane::Colour, 2, 7), 65280.0);
}

TEST_F(PressSenderTest, DataSelectionDecidesAboutPatchesWithoutInk)
{
    sender.setOptions(opcOptions(PressOptions::DataSelection::Ink));
    // With the Ink selection, a record whose ink is 0 is not sent: its sheet stays 0.
    sender.SendPressRecord(0, 1, 5, 120, 3, 77, 255);
    settle();
    EXPECT_EQ(value(StorePlane::Sheet, 1, 5), 0.0);
    EXPECT_EQ(server.listener().messagesAnswered(), 1u); // only the keep-alive

    sender.SendPressRecord(2, 1, 5, 120, 3, 77, 255); // with an ink it goes out
    settle();
    EXPECT_EQ(value(StorePlane::Sheet, 1, 5), 77.0);

    // With AllPatches the same zero-ink record goes out, and its ink of 0 is stored with it.
    sender.setOptions(opcOptions(PressOptions::DataSelection::AllPatches));
    sender.SendPressRecord(0, 1, 6, 120, 3, 78, 255);
    settle();
    EXPECT_EQ(value(StorePlane::Ink, 1, 6), 0.0);
    EXPECT_EQ(value(StorePlane::Sheet, 1, 6), 78.0);
}

TEST_F(PressSenderTest, TooWideDifferenceIsClampedStoredAndLoggedOnce)
{
    QSignalSpy logged(&sender, &PressSender::logLine);
    // Both differences lie below -999, so both are stored as -999 rather than refused; only the
    // first clamp in a job is logged, and the log line carries the original value.
    sender.SendPressRecord(3, 2, 7, 145, -1236, 1234, 65280);
    sender.SendPressRecord(3, 2, 8, 145, -1500, 1235, 65280);
    settle();
    EXPECT_TRUE(sender.connectedShown());
    EXPECT_EQ(sender.refusedRecordCount(), 0u);
    EXPECT_EQ(value(StorePlane::Difference, 2, 7), -999.0);
    EXPECT_EQ(value(StorePlane::Difference, 2, 8), -999.0);
    EXPECT_EQ(value(StorePlane::Sheet, 2, 8), 1235.0);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.at(0).at(0).toString().contains(QStringLiteral("-1236")));

    sender.SendClear(); // a new job logs again
    sender.SendPressRecord(3, 2, 7, 145, -1236, 1234, 65280);
    // The count is read without settle, so the log line is emitted during SendPressRecord itself.
    EXPECT_EQ(logged.size(), 2);
}

TEST_F(PressSenderTest, ClearEmptiesTheStoreOnlyWhenTheOpcOutputIsActive)
{
    sender.SendPressRecord(3, 2, 7, 145, -12, 1234, 65280);
    settle();
    PressOptions serial = opcOptions();
    serial.channel = Settings::PressChannel::Serial;
    sender.setOptions(serial);
    // With the serial channel, and below with the print system off, SendClear leaves the stored
    // sheet of 1234 in place.
    sender.SendClear();
    EXPECT_EQ(value(StorePlane::Sheet, 2, 7), 1234.0);
    PressOptions off = opcOptions();
    off.printSystemConnected = false;
    sender.setOptions(off);
    sender.SendClear();
    EXPECT_EQ(value(StorePlane::Sheet, 2, 7), 1234.0);

    sender.setOptions(opcOptions());
    // Taken before the clear so the check below can show that lastPipeCall did not move back.
    const std::uint32_t before = sender.lastPipeCall();
    sender.SendClear();
    EXPECT_EQ(value(StorePlane::Sheet, 2, 7), 0.0); // cleared before the answer
    EXPECT_GE(sender.lastPipeCall(), before);
}

TEST_F(PressSenderTest, SerialAndEthernetChannelsDoNotUseThePipe)
{
    CollectingSerialQueue queue;
    sender.setSerialQueue(&queue);
    PressOptions options = opcOptions();
    options.channel = Settings::PressChannel::Serial;
    sender.setOptions(options);
    sender.SendPressRecord(3, 2, 7, 145, -12, 1234, 65280);
    options.channel = Settings::PressChannel::Ethernet;
    sender.setOptions(options);
    sender.SendPressRecord(3, 2, 8, 145, -12, 1234, 65280);
    settle();
    // Only the serial record reaches the queue, in its SerialPressLine form; the ethernet record
    // goes neither there nor down the pipe, since the one answered message is settle's.
    EXPECT_EQ(queue.lines, QByteArrayList { SerialPressLine({ 3, 2, 7, 145, -12, 1234, 65280 }) });
    EXPECT_EQ(server.listener().messagesAnswered(), 1u);
}

TEST(PressSenderLink, AfterAFailureRecordsWaitForTheNextKeepAlive)
{
    const QString name = tintor::test::uniquePipeName();
    TestPressClock clock;
    LocalPipeTransport transport(name, clock);
    PressSender sender(transport, clock);
    sender.setOptions(opcOptions());
    QSignalSpy shown(&sender, &PressSender::linkStateChanged);
    // Before any transaction has been made, a keep-alive counts as due.
    EXPECT_TRUE(sender.refreshDue()); // nothing sent yet

    sender.SendPressRecord(3, 2, 7, 145, -12, 1234, 65280); // no server yet
    EXPECT_FALSE(sender.connected());
    EXPECT_TRUE(sender.recordsHeld());
    EXPECT_TRUE(sender.errorText().isEmpty()); // a missing server is no error text
    // Remembered to show that records held after a failure start no transaction of their own.
    const std::uint32_t failedCall = sender.lastPipeCall();

    PipeTestServer server(opcserver::PipeListener::Limits {}, name);
    ASSERT_TRUE(server.started());
    // 500 ms after the failure the keep-alive is not yet due, so this second record of patch 7
    // replaces the held one instead of calling the pipe.
    clock.advance(500);
    sender.SendPressRecord(3, 2, 7, 145, -12, 1234, 65280); // held back: no transaction
    EXPECT_EQ(sender.lastPipeCall(), failedCall);
    EXPECT_EQ(sender.keptRecordCount(), 1u); // the latest of patch 7
    EXPECT_FALSE(sender.refreshDue());
    // At 3001 ms past the failure the keep-alive is due.
    clock.advance(2501);
    EXPECT_TRUE(sender.refreshDue());

    sender.SendRefresh(); // answered "Error", but it went through; the kept record follows
    EXPECT_TRUE(sender.connected());
    EXPECT_FALSE(sender.recordsHeld());
    EXPECT_EQ(sender.keptRecordCount(), 0u);
    EXPECT_FALSE(sender.refreshDue());
    // The listener stores the kept record before it answers this later refresh, so the store can
    // be read right after it.
    sender.SendRefresh();
    EXPECT_EQ(server.store().value(StorePlane::Sheet, 2, 7), 1234.0);
    // Only one change is signalled, and it is to connected; the first failure emits nothing.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.at(0).at(0).toBool());
}

TEST(PressSenderLink, ConnectedPicturesNeedOpcActiveAndPrintSystemConnected)
{
    PipeTestServer server;
    SteadyPressClock clock;
    LocalPipeTransport transport(server.name(), clock, 10000);
    PressSender sender(transport, clock);
    PressOptions options = opcOptions();
    options.printSystemConnected = false;
    sender.setOptions(options);
    QSignalSpy shown(&sender, &PressSender::linkStateChanged);
    // The refresh reaches the server, so connected is true, but connectedShown stays false while
    // printSystemConnected is off.
    sender.SendRefresh();
    EXPECT_TRUE(sender.connected());
    EXPECT_FALSE(sender.connectedShown());
    EXPECT_FALSE(sender.refreshDue());
    // Turning the print system on is enough to flip connectedShown; the spy sees one
    // linkStateChanged without any new transaction.
    sender.setOptions(opcOptions());
    EXPECT_TRUE(sender.connectedShown());
    ASSERT_EQ(shown.size(), 1);
}

TEST(PressSenderLink, StalledServerCostsOneTimeLimit)
{
    // A server that takes the connection but never answers.
    QLocalServer stalled;
    const QString name = tintor::test::uniquePipeName();
    ASSERT_TRUE(preparePipeSocketFolder(pipeSocketFolder()));
    ASSERT_TRUE(stalled.listen(pipeSocketPath(name)));
    TestPressClock clock(49); // every reading of the clock moves it on by 49 ms
    LocalPipeTransport transport(name, clock);
    PressSender sender(transport, clock);
    sender.setOptions(opcOptions());

    // A call to a server that never answers ends as Failed once the transport's default time limit
    // is spent, measured on the stepping clock.
    const PipeCallResult result = transport.call("REFERESH");
    EXPECT_EQ(result.outcome, PipeCallResult::Outcome::Failed);
    // The sender's first record also meets the stalled server and fails, so it is held.
    sender.SendPressRecord(3, 2, 7, 145, -12, 1234, 65280);
    EXPECT_FALSE(sender.connected());
    EXPECT_TRUE(sender.recordsHeld());
    const std::uint32_t failedAt = sender.lastPipeCall();
    // However far the stepping clock moves across these 100 records, none starts a transaction;
    // only the newest record of patch 7 is kept.
    for (int i = 0; i < 100; ++i)
        sender.SendPressRecord(3, 2, 7, 145, -12, 1234 + i, 65280);
    EXPECT_EQ(sender.lastPipeCall(), failedAt);
    EXPECT_EQ(sender.keptRecordCount(), 1u);
}

// The system refused the transaction with an error of its own.
class RaisingTransport final : public PipeTransport
{
public:
    // Every call returns Raised with the same text, without touching any pipe.
    PipeCallResult call(const QByteArray &) override
    {
        PipeCallResult result;
        result.outcome = PipeCallResult::Outcome::Raised;
        result.errorText = QStringLiteral("Permission denied");
        return result;
    }
};

TEST(PressSenderLink, RaisedErrorsShowTheirText)
{
    RaisingTransport transport;
    SteadyPressClock clock;
    PressSender sender(transport, clock);
    sender.setOptions(opcOptions());
    QSignalSpy texts(&sender, &PressSender::errorTextChanged);
    sender.SendClear();
    EXPECT_EQ(sender.errorText(), QStringLiteral("Permission denied"));
    EXPECT_FALSE(sender.connected());
    // A refresh that raises the same text again does not signal errorTextChanged a second time, so
    // the spy counts one.
    sender.SendRefresh();
    EXPECT_EQ(texts.size(), 1);
}

TEST(PressPipeName, EnvironmentVariableNamesThePipe)
{
    // The current value is saved and written back at the end.
    const QByteArray previous = qgetenv("TINTOR_OPC_PIPE");
    qunsetenv("TINTOR_OPC_PIPE");
    // Without the variable, the name falls back to TintorOPCPipe.
    EXPECT_EQ(pressPipeName(), QStringLiteral("TintorOPCPipe"));
    qputenv("TINTOR_OPC_PIPE", "my-pipe");
    EXPECT_EQ(pressPipeName(), QStringLiteral("my-pipe"));
    qputenv("TINTOR_OPC_PIPE", previous);
}

TEST(PressOptions, ComeFromTheSettings)
{
    tintor::test::TempHome home;
    FileRegistryStore store;
    Settings settings(store);
    settings.setSystem(true);
    settings.setPrintCon(Settings::PressChannel::Serial);
    // A Checksolid of 1 gives the Ink data selection, as the last check shows.
    settings.setChecksolid(1);
    const PressOptions options = pressOptionsFrom(settings);
    EXPECT_TRUE(options.printSystemConnected);
    EXPECT_EQ(options.channel, Settings::PressChannel::Serial);
    EXPECT_EQ(options.dataSelection, PressOptions::DataSelection::Ink);
}

} // namespace

namespace
{

// A server that answers with something else and keeps the connection open (on the bare
// socket: a local socket of Qt closes itself once the client has ended its message).
TEST(PressSenderLink, AnyAnswerWithinTheTimeLimitCounts)
{
    const QString name = tintor::test::uniquePipeName();
    ASSERT_TRUE(preparePipeSocketFolder(pipeSocketFolder()));
    const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(opcserver::opcPipeSocketPath(name));
    // The address was zero-initialised, so the byte after the copied path serves as its
    // terminator.
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listening, 4), 0);

    SharedPressClock clock;
    LocalPipeTransport transport(name, clock);
    PipeCallResult result;
    // The client's call runs on a thread of its own so that this thread can serve.
    std::thread client([&] { result = transport.call("REFERESH"); });
    // Blocks until the client thread connects; a failed accept leaves peer negative, and the read
    // loop is skipped.
    const int peer = ::accept(listening, nullptr, nullptr);
    QByteArray message;
    char buffer[64];
    ssize_t n = 0;
    while (peer >= 0 && (n = ::recv(peer, buffer, sizeof buffer, 0)) > 0)
        message.append(buffer, n); // until the client has ended its message
    EXPECT_EQ(message, QByteArray("REFERESH"));
    // Eight bytes that are not a known reply; MSG_NOSIGNAL keeps a closed peer from raising
    // SIGPIPE.
    EXPECT_EQ(::send(peer, "garbage\n", 8, MSG_NOSIGNAL), 8);
    clock.advance(100); // the time limit is spent while the connection stays open
    // Joined before the sockets are closed, so the client's call has finished with the connection
    // still open.
    client.join();
    ::close(peer);
    ::close(listening);
    ::unlink(address.sun_path);
    // The bytes that arrived before the time limit make the call Done, and the reply is passed on
    // as it came.
    EXPECT_EQ(result.outcome, PipeCallResult::Outcome::Done);
    EXPECT_EQ(result.reply, QByteArray("garbage\n"));
}

} // namespace
