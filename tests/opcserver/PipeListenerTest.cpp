/*
 * Drives the pipe listener through a real local socket: RawPipeClient sends raw bytes,
 * LocalPipeTransport sends whole press records, and PipeTestServer runs the listener and its store
 * and model on its own UI thread. Each test checks the reply bytes, the PatchValueStore planes
 * read directly from the test thread, and counters that must be read inside onUiThread.
 * ManualListenerClock lets a test step the listener's pause and drop limits exactly; wake() makes
 * the listener re-check them against that clock. A flood test, a test for stale socket files and
 * parameterised malformed messages complete the set.
 */
#include "LocalPipeTransport.h"
#include "PipeSocketPlace.h"
#include "PipeTestServer.h"
#include "PressRecord.h"
#include "RawPipeClient.h"

#include <QLocalServer>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <random>
#include <thread>

using namespace opcserver;
using tintor::test::ManualListenerClock;
using tintor::test::PipeTestServer;
using tintor::test::RawPipeClient;

namespace
{

// The 36-byte record that the tests check: it stores ink 3, sheet 1234, density 1.45 (145
// hundredths), difference -12 and colour 65280 at head 2, patch 7.
const QByteArray firstExample("3 2 7145 -12            1234   65280");

class PipeListenerTest : public ::testing::Test
{
protected:
    ManualListenerClock clock;
    // The server shares this clock, so time passes for the listener only when a test calls
    // clock.advance().
    PipeTestServer server { clock };

    void SetUp() override { ASSERT_TRUE(server.started()) << server.error().toStdString(); }
    // Opens one connection per message and returns whatever was answered, empty when nothing was.
    QByteArray transact(const QByteArray &message) { return RawPipeClient::transact(server.name(), message); }
    // Every earlier message has been handed over once a later one is answered.
    void settle() { transact("REFERESH"); }
    double value(StorePlane plane, int head, int patch) { return server.store().value(plane, head, patch); }
    // The stored-record count belongs to the model on the server's UI thread, so it is copied out
    // through onUiThread rather than read from the test thread.
    quint64 storedRecords()
    {
        quint64 count = 0;
        server.onUiThread([&] { count = server.model().recordsStored(); });
        return count;
    }
};

TEST_F(PipeListenerTest, FirstExampleIsAnsweredOkAndStored)
{
    EXPECT_EQ(transact(firstExample), QByteArray("OK"));
    settle();
    EXPECT_EQ(value(StorePlane::Ink, 2, 7), 3.0);
    EXPECT_EQ(value(StorePlane::Sheet, 2, 7), 1234.0);
    EXPECT_DOUBLE_EQ(value(StorePlane::Density, 2, 7), 1.45);
    EXPECT_EQ(value(StorePlane::Difference, 2, 7), -12.0);
    EXPECT_EQ(value(StorePlane::Colour, 2, 7), 65280.0);
    // settle() sent the keep-alive after the record, and the keep-alive is answered "Error", so
    // that is the last reply.
    EXPECT_EQ(server.listener().lastReply(), QByteArray("Error")); // of the keep-alive
}

TEST_F(PipeListenerTest, ClearKeepsThePreviousReply)
{
    // CLEAR answers with the previous reply, so it is empty while nothing has been answered yet,
    // "OK" after the record and "Error" after the keep-alive.
    EXPECT_EQ(transact("CLEAR"), QByteArray()); // nothing answered before
    EXPECT_EQ(transact(firstExample), QByteArray("OK"));
    EXPECT_EQ(transact("CLEAR"), QByteArray("OK"));
    // Every plane of all 4 heads and 64 patches must be zero after CLEAR.
    for (int head = 1; head <= 4; ++head)
        for (int patch = 1; patch <= 64; ++patch)
            for (int plane = 0; plane < PatchValueStore::Planes; ++plane)
                ASSERT_EQ(value(StorePlane(plane), head, patch), 0.0);
    EXPECT_EQ(transact("REFERESH"), QByteArray("Error"));
    EXPECT_EQ(transact("CLEAR"), QByteArray("Error"));
}

TEST_F(PipeListenerTest, RecordsOutsideTheStoreAreAnsweredOkAndNotStored)
{
    // Each of these three records names a head or patch outside the 4×64 store, yet it is still
    // answered "OK".
    EXPECT_EQ(transact("3 0 7145 -12            1234   65280"), QByteArray("OK"));
    EXPECT_EQ(transact("3 265145 -12            1234   65280"), QByteArray("OK"));
    EXPECT_EQ(transact("3 5 1145 -12            1234   65280"), QByteArray("OK"));
    settle();
    EXPECT_EQ(storedRecords(), 0u);
    // A stored record would raise changeCount above 1.
    EXPECT_EQ(server.store().changeCount(), 1u); // only the store's own start
    // One blank fewer than firstExample gives 35 bytes, which is rejected.
    EXPECT_EQ(transact("3 2 7145 -12           1234   65280"), QByteArray("Error")); // 35 characters
}

TEST_F(PipeListenerTest, EveryMessageMakesTheDataSymbolBlinkOnce)
{
    transact(firstExample);
    transact("nonsense");
    transact("CLEAR");
    transact(""); // empty: no reply, no blink
    settle();
    bool shown = false;
    bool timing = false;
    quint64 seen = 0;
    server.onUiThread([&] {
        shown = server.model().dataLedShown();
        timing = server.model().timerLed().isActive();
        seen = server.model().messagesSeen();
    });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(timing);
    // record, nonsense and CLEAR; the keep-alive of settle() may already have blinked too
    EXPECT_TRUE(seen == 3u || seen == 4u) << seen;
    server.onUiThread([&] {
        // Calling the LED timer's slot by hand stands in for its timeout, which turns the symbol
        // off and stops the timer.
        server.model().timerLedTimer();
        shown = server.model().dataLedShown();
        timing = server.model().timerLed().isActive();
    });
    EXPECT_FALSE(shown);
    EXPECT_FALSE(timing);
}

// name labels the parameterised test, message is sent as is, and reply is the expected answer,
// where empty means no answer at all.
struct BadShape {
    const char *name;
    QByteArray message;
    QByteArray reply;
};

void PrintTo(const BadShape &shape, std::ostream *os)
{
    *os << shape.name;
}

class PipeListenerBadInput : public PipeListenerTest, public ::testing::WithParamInterface<BadShape>
{
};

// An unchanged changeCount and the earlier sheet value show that the bad message stored nothing
// and cleared nothing.
TEST_P(PipeListenerBadInput, IsAnsweredAndKeepsEveryEarlierValue)
{
    ASSERT_EQ(transact(firstExample), QByteArray("OK"));
    settle();
    const auto changes = server.store().changeCount();
    EXPECT_EQ(transact(GetParam().message), GetParam().reply);
    settle();
    EXPECT_EQ(server.store().changeCount(), changes);
    EXPECT_EQ(value(StorePlane::Sheet, 2, 7), 1234.0);
    EXPECT_EQ(transact(firstExample), QByteArray("OK")); // the listener still serves
}

// Blank-only messages get no reply, like the empty one. Every other shape, including the
// keep-alive, is answered "Error". The lambda turns each name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(Shapes, PipeListenerBadInput,
    ::testing::Values(BadShape { "empty", "", "" }, BadShape { "blanks", "       ", "" },
        BadShape { "tooShort", "3 2 7145", "Error" },
        BadShape { "thirtySeven", "3 2 7145-1000            1234   65280", "Error" },
        BadShape { "thirtyNine", "3 2 7145 -12            1234   65280abc", "Error" },
        BadShape { "sixtyFourKilobytes", QByteArray(64 * 1024, '7'), "Error" },
        BadShape { "notNumbers", "a b cdef ghij            klmn   opqrs", "Error" },
        BadShape { "oddSigns", "3 2 7145 1-2            1234   65280", "Error" },
        BadShape { "nulBytes", QByteArray(36, '\0'), "Error" },
        BadShape { "highBytes", QByteArray(36, '\xff'), "Error" },
        BadShape { "keepAlive", "REFERESH", "Error" }),
    [](const auto &info) { return std::string(info.param.name); });

// 39 bytes is enough to end a message, so the reply arrives while the client still keeps its
// sending side open.
TEST_F(PipeListenerTest, MessageEndsAfterThirtyNineBytesWithoutWaiting)
{
    RawPipeClient client(server.name());
    client.send(QByteArray(39, '1')); // the sending side stays open
    QByteArray reply;
    EXPECT_TRUE(client.readReply(reply));
    EXPECT_EQ(reply, QByteArray("Error"));
}

TEST_F(PipeListenerTest, MessageEndsAfterAPauseWithoutFurtherBytes)
{
    RawPipeClient client(server.name());
    client.send(firstExample.left(20));
    settle(); // the listener has taken the first part
    client.send(firstExample.mid(20));
    settle();
    // Both halves have arrived, but the message is not ended until 100 ms of listener time pass
    // without further bytes. At 99 ms nothing is answered; at 100 ms the record is answered "OK".
    EXPECT_TRUE(client.silentFor(20)); // still waiting for more
    clock.advance(99);
    server.listener().wake();
    EXPECT_TRUE(client.silentFor(20));
    clock.advance(1);
    server.listener().wake();
    QByteArray reply;
    EXPECT_TRUE(client.readReply(reply));
    EXPECT_EQ(reply, QByteArray("OK"));
}

TEST_F(PipeListenerTest, SilentClientIsDroppedAndDoesNotBlockTheNext)
{
    RawPipeClient silent(server.name());
    ASSERT_TRUE(silent.connected());
    // The listener serves a second connection while the first sends nothing, so one silent client
    // does not hold up the others.
    EXPECT_EQ(transact(firstExample), QByteArray("OK")); // served while the first one waits
    EXPECT_TRUE(silent.silentFor(20));
    // After 1000 ms of listener time without bytes, the silent client is dropped: the connection
    // closes with an empty reply, and the drop counter reaches 1.
    clock.advance(999);
    server.listener().wake();
    EXPECT_TRUE(silent.silentFor(20));
    clock.advance(1);
    server.listener().wake();
    QByteArray reply;
    EXPECT_TRUE(silent.readReply(reply));
    EXPECT_TRUE(reply.isEmpty());
    EXPECT_EQ(server.listener().clientsDropped(), 1u);
}

TEST_F(PipeListenerTest, ClientsThatNeverReadOrLeaveMidWriteDoNotDisturbTheOthers)
{
    {
        RawPipeClient neverReads(server.name());
        neverReads.send(firstExample);
        neverReads.endMessage();
        settle();
    }
    {
        RawPipeClient leaves(server.name());
        leaves.send(firstExample.left(10)); // and closes without ending the message cleanly
    }
    std::vector<std::unique_ptr<RawPipeClient>> idle;
    // Twenty connections that stay open without sending must not stop the next record from being
    // stored, nor may the two broken clients above.
    for (int i = 0; i < 20; ++i)
        idle.push_back(std::make_unique<RawPipeClient>(server.name()));
    EXPECT_EQ(transact("3 4 9145 -12            4321   65280"), QByteArray("OK"));
    settle();
    EXPECT_EQ(value(StorePlane::Sheet, 4, 9), 4321.0);
    EXPECT_EQ(value(StorePlane::Sheet, 2, 7), 1234.0);
}

TEST(PipeListenerFlood, SeveralClientsLoseAndMixUpNothing)
{
    PipeTestServer server;
    ASSERT_TRUE(server.started());
    // Four threads, one per head, send patches 1, 4, …, 64 (22 patches) for 60 rounds, giving 4 ×
    // 60 × 22 = 5280 records.
    constexpr int Rounds = 60;
    std::atomic<bool> done { false };
    std::atomic<int> failures { 0 };
    std::atomic<int> torn { 0 };

    // A reader on another thread, as the OPC groups read: every value it sees is whole.
    std::thread reader([&] {
        while (!done) {
            for (int head = 1; head <= 4; ++head)
                for (int patch = 1; patch <= 64; ++patch) {
                    const double sheet = server.store().value(StorePlane::Sheet, head, patch);
                    // A sheet value is whole only if it is zero or an integer round from 1 to 60;
                    // anything else means the reader saw a half-written value.
                    if (sheet != 0.0 && (sheet < 1 || sheet > Rounds || sheet != std::floor(sheet)))
                        ++torn;
                }
        }
    });
    std::vector<std::thread> clients;
    for (int head = 1; head <= 4; ++head) {
        clients.emplace_back([&, head] {
            tintor::SteadyPressClock clock;
            tintor::LocalPipeTransport transport(server.name(), clock, 10000);
            for (int round = 1; round <= Rounds; ++round)
                for (int patch = 1; patch <= 64; patch += 3) {
                    // The fields are ink = head, head, patch, density = round % 300 hundredths,
                    // difference = patch − round, sheet = round, and a colour unique to head,
                    // patch and round. After round 60 the store must hold density 0.60 and
                    // difference patch − 60.
                    const tintor::PressValues v { head, head, patch, round % 300, patch - round, round,
                        head * 1000000 + patch * 1000 + round };
                    const auto result = transport.call(tintor::PressRecord(v));
                    if (!result.ok() || result.reply != "OK")
                        ++failures;
                }
        });
    }
    for (auto &client : clients)
        client.join();
    // The keep-alive is answered only after every earlier record has been handed over, so the
    // counts below are complete.
    RawPipeClient::transact(server.name(), "REFERESH");
    done = true;
    reader.join();

    EXPECT_EQ(failures, 0);
    EXPECT_EQ(torn, 0);
    quint64 stored = 0;
    server.onUiThread([&] { stored = server.model().recordsStored(); });
    EXPECT_EQ(stored, 4u * Rounds * 22);
    for (int head = 1; head <= 4; ++head)
        for (int patch = 1; patch <= 64; ++patch) {
            // Patches 1, 4, …, 64 were sent; every other patch must still be zero.
            const bool sent = (patch - 1) % 3 == 0;
            const PatchValueStore &store = server.store();
            EXPECT_EQ(store.value(StorePlane::Ink, head, patch), sent ? head : 0);
            EXPECT_EQ(store.value(StorePlane::Sheet, head, patch), sent ? Rounds : 0);
            EXPECT_DOUBLE_EQ(store.value(StorePlane::Density, head, patch), sent ? Rounds / 100.0 : 0);
            EXPECT_EQ(store.value(StorePlane::Difference, head, patch), sent ? patch - Rounds : 0);
            EXPECT_EQ(store.value(StorePlane::Colour, head, patch),
                sent ? head * 1000000 + patch * 1000 + Rounds : 0);
        }
}

TEST(PipeListenerSocket, StaleSocketIsReplacedAndALiveOneIsNot)
{
    ManualListenerClock clock;
    const QString name = tintor::test::uniquePipeName();
    {
        // A socket file without a server behind it.
        ASSERT_TRUE(tintor::preparePipeSocketFolder(tintor::pipeSocketFolder()));
        // Binding a socket to the path and closing it without listening leaves a socket file that
        // no server stands behind.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(opcPipeSocketPath(name));
        std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
    }
    // The first server replaces the stale file. The second, given the same name, must fail with an
    // error while the first is live, and a client still reaches the first.
    PipeTestServer first(clock, {}, name);
    EXPECT_TRUE(first.started()) << first.error().toStdString();
    PipeTestServer second(clock, {}, name);
    EXPECT_FALSE(second.started());
    EXPECT_FALSE(second.error().isEmpty());
    EXPECT_EQ(RawPipeClient::transact(name, firstExample), QByteArray("OK"));
}

} // namespace
