// The press output while the OPC server's pipe does not answer: what is kept, what goes out
// when it answers again, and what a new job or switching the output off drops.
#include "LocalPipeTransport.h"
#include "PipeTestServer.h"
#include "PressSender.h"
#include "PressTestSupport.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tintor;
using tintor::test::opcOptions;
using tintor::test::PipeTestServer;
using tintor::test::ScriptedPipeServer;
using tintor::test::TestPressClock;

namespace
{

// The press sender and the real listener and store of TintorOPCServer, which the test stops and
// starts under the same pipe name.
class PressOutageTest : public ::testing::Test
{
protected:
    TestPressClock clock;
    PipeTestServer server;
    LocalPipeTransport transport { server.name(), clock };
    PressSender sender { transport, clock };

    void SetUp() override
    {
        ASSERT_TRUE(server.started()) << server.error().toStdString();
        sender.setOptions(opcOptions());
    }
    void serverDown() { server.listener().stop(); }
    void serverUp() { ASSERT_TRUE(server.listener().start()); }
    // The console's update cycle, once the keep-alive is due.
    void keepAlive()
    {
        clock.advance(PressSender::RefreshIntervalMs + 1);
        ASSERT_TRUE(sender.refreshDue());
        sender.SendRefresh();
    }
    // Every earlier record has been stored once a later transaction is answered.
    void settle() { ASSERT_TRUE(transport.call("REFERESH").ok()); }
    double sheet(int head, int patch) { return server.store().value(StorePlane::Sheet, head, patch); }
    double difference(int head, int patch)
    {
        return server.store().value(StorePlane::Difference, head, patch);
    }
};

TEST_F(PressOutageTest, StoreEndsWithTheLatestValueOfEveryPatch)
{
    serverDown();
    // Two heads, all their patches, three rounds: only the last round's values should remain.
    for (int round = 1; round <= 3; ++round)
        for (int head = 1; head <= 2; ++head)
            for (int patch = 1; patch <= 64; ++patch)
                sender.SendPressRecord(1, head, patch, 100, round, 1000 * round + patch, 255);
    EXPECT_FALSE(sender.connected());
    EXPECT_EQ(sender.keptRecordCount(), 128u);

    serverUp();
    keepAlive();
    EXPECT_TRUE(sender.connectedShown());
    EXPECT_EQ(sender.keptRecordCount(), 0u);
    settle();
    for (int head = 1; head <= 2; ++head)
        for (int patch = 1; patch <= 64; ++patch) {
            ASSERT_EQ(sheet(head, patch), 3000.0 + patch) << head << "/" << patch;
            ASSERT_EQ(difference(head, patch), 3.0);
        }
}

TEST_F(PressOutageTest, AFailureInTheMiddleOfTheBacklogKeepsTheRest)
{
    serverDown();
    for (int patch = 1; patch <= 10; ++patch)
        sender.SendPressRecord(1, 1, patch, 100, 0, patch, 255);
    serverUp();
    clock.advance(PressSender::RefreshIntervalMs + 1);
    EXPECT_TRUE(transport.call("REFERESH").ok());
    serverDown();
    sender.SendRefresh();
    EXPECT_EQ(sender.keptRecordCount(), 10u);
    serverUp();
    keepAlive();
    settle();
    EXPECT_EQ(sender.keptRecordCount(), 0u);
    for (int patch = 1; patch <= 10; ++patch)
        EXPECT_EQ(sheet(1, patch), double(patch));
}

TEST_F(PressOutageTest, ANewJobDropsTheKeptRecordsAndClearsTheStoreFirst)
{
    sender.SendPressRecord(1, 1, 5, 100, 0, 77, 255); // a value of the job before
    settle();
    ASSERT_EQ(sheet(1, 5), 77.0);
    serverDown();
    sender.SendPressRecord(1, 1, 6, 100, 0, 78, 255);
    sender.SendClear(); // the job starts while the server is away
    EXPECT_EQ(sender.keptRecordCount(), 0u);
    sender.SendPressRecord(1, 1, 7, 100, 0, 79, 255); // the new job's first record
    serverUp();
    keepAlive();
    settle();
    EXPECT_EQ(sheet(1, 5), 0.0); // "CLEAR" went out before the new job's records
    EXPECT_EQ(sheet(1, 6), 0.0);
    EXPECT_EQ(sheet(1, 7), 79.0);
}

TEST_F(PressOutageTest, SwitchingTheOutputOffDropsTheKeptRecords)
{
    using Channel = Settings::PressChannel;
    struct Off {
        bool printSystemConnected;
        Channel channel;
    };
    for (const Off off : { Off { false, Channel::Opc }, Off { true, Channel::Serial } }) {
        serverDown();
        sender.SendPressRecord(1, 1, 9, 100, 0, 90, 255);
        ASSERT_EQ(sender.keptRecordCount(), 1u);
        PressOptions options = opcOptions();
        options.printSystemConnected = off.printSystemConnected;
        options.channel = off.channel;
        sender.setOptions(options);
        EXPECT_EQ(sender.keptRecordCount(), 0u);
        sender.setOptions(opcOptions());
        serverUp();
        keepAlive();
        settle();
        EXPECT_EQ(sheet(1, 9), 0.0);
    }
}

TEST(PressKeptRecords, GoOutInTheOrderTheyWereMeasured)
{
    const QString name = tintor::test::uniquePipeName();
    TestPressClock clock;
    LocalPipeTransport transport(name, clock);
    PressSender sender(transport, clock);
    sender.setOptions(opcOptions());
    sender.SendPressRecord(1, 1, 1, 100, 0, 1, 255);
    sender.SendPressRecord(1, 1, 2, 100, 0, 2, 255);
    sender.SendPressRecord(1, 1, 3, 100, 0, 3, 255);
    sender.SendPressRecord(1, 1, 1, 100, 0, 4, 255); // patch 1 again: now the latest
    ScriptedPipeServer server(name);
    ASSERT_TRUE(server.started());
    clock.advance(PressSender::RefreshIntervalMs + 1);
    sender.SendRefresh();
    const QByteArrayList expected { "REFERESH", PressRecord({ 1, 1, 2, 100, 0, 2, 255 }),
        PressRecord({ 1, 1, 3, 100, 0, 3, 255 }), PressRecord({ 1, 1, 1, 100, 0, 4, 255 }) };
    EXPECT_EQ(server.messages(), expected);
}

TEST(PressKeptRecords, StayBoundedWhateverTheRecordsCarry)
{
    const QString name = tintor::test::uniquePipeName();
    TestPressClock clock;
    LocalPipeTransport transport(name, clock);
    PressSender sender(transport, clock);
    sender.setOptions(opcOptions());
    for (int i = 0; i < 20000; ++i)
        sender.SendPressRecord(1, i / 64 % 4 + 1, i % 64 + 1, 100, 0, i, 255);
    EXPECT_EQ(sender.keptRecordCount(), 256u);
    for (int i = 0; i < 20000; ++i)
        sender.SendPressRecord(1, i * 7919, i * 104729, 100, 0, i, 255); // any head, any patch
    EXPECT_LE(sender.keptRecordCount(), 10u * 109u); // heads 0 to 9, patches -9 to 99
}

// A record the server answers with "Error" went through the pipe but was not taken.
TEST(PressRefusedRecords, AreFailedTransactionsForThePicturesAndLError)
{
    const QString name = tintor::test::uniquePipeName();
    ScriptedPipeServer server(name, [](const QByteArray &message) {
        return message.startsWith("3 2 8") ? QByteArrayLiteral("Error") : QByteArrayLiteral("OK");
    });
    ASSERT_TRUE(server.started());
    SteadyPressClock clock;
    LocalPipeTransport transport(name, clock, 10000);
    PressSender sender(transport, clock);
    sender.setOptions(opcOptions());
    QSignalSpy shown(&sender, &PressSender::linkStateChanged);

    sender.SendPressRecord(3, 2, 7, 145, -12, 1234, 65280);
    EXPECT_TRUE(sender.connectedShown());
    EXPECT_TRUE(sender.errorText().isEmpty());

    sender.SendPressRecord(3, 2, 8, 145, -12, 1234, 65280);
    EXPECT_FALSE(sender.connectedShown());
    EXPECT_TRUE(sender.errorText().contains(QStringLiteral("refused"))) << sender.errorText().toStdString();
    EXPECT_EQ(sender.refusedRecordCount(), 1u);
    EXPECT_FALSE(sender.recordsHeld()); // the pipe works: the next record goes out at once
    EXPECT_EQ(sender.keptRecordCount(), 0u); // and the refused one is not sent again

    sender.SendPressRecord(3, 2, 7, 145, -12, 1235, 65280);
    EXPECT_TRUE(sender.connectedShown());
    EXPECT_TRUE(sender.errorText().isEmpty());
    EXPECT_EQ(server.messages().size(), 3);
    EXPECT_EQ(shown.size(), 3); // connected, refused, connected
}

} // namespace
