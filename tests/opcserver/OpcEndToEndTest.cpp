// Tintor's press output feeding the real pipe listener and store, read by an OPC client through
// the object model; and the server window over the same object model.
#include "LocalPipeTransport.h"
#include "ModelServerObjects.h"
#include "OpcTestSupport.h"
#include "PipeServerModel.h"
#include "PipeTestServer.h"
#include "PressSender.h"
#include "opcserver/screens/TFrmMain.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <chrono>
#include <thread>

using namespace opcserver;

namespace
{

constexpr auto WaitLimit = std::chrono::seconds(10);

// Polls a condition until it holds or the limit runs out; the waiting is short unless the
// machine is very busy.
template <typename Condition> bool waitUntil(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + WaitLimit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

struct PressValue {
    int ink;
    int head;
    int patch;
    int density; // hundredths
};

// The OPC client of OpcClientTest, but over the store that the real pipe listener writes, fed by
// Tintor's PressSender over the local socket.
class OpcEndToEndTest : public OpcClientTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pipe.started()) << pipe.error().toStdString();
        tintor::PressOptions options;
        options.printSystemConnected = true;
        options.channel = tintor::Settings::PressChannel::Opc;
        options.dataSelection = tintor::PressOptions::DataSelection::Ink;
        sender.setOptions(options);
        startServer(std::make_unique<OpcServerState>(pipe.store(), clock_, log_, ticks_));
    }

    void startServer(std::unique_ptr<OpcServerState> state)
    {
        state_ = std::move(state);
        state_->run();
        ASSERT_EQ(S_OK, state_->createServerObject(IID_IOPCServer, reinterpret_cast<void **>(server_.put())));
    }

    // Sends the values as an evaluation does and waits until the listener has stored them (the
    // reply comes before the hand-over to the user-interface side).
    void send(const std::vector<PressValue> &values, int sheet)
    {
        for (const PressValue &v : values) {
            sender.SendPressRecord(v.ink, v.head, v.patch, v.density, v.density - 150, sheet, 65280);
            ASSERT_TRUE(sender.connected()) << sender.errorText().toStdString();
        }
        ASSERT_TRUE(waitUntil([&] {
            for (const PressValue &v : values)
                if (pipe.store().value(StorePlane::Density, v.head, v.patch) != v.density / 100.0
                    || pipe.store().value(StorePlane::Sheet, v.head, v.patch) != sheet)
                    return false;
            return true;
        })) << "records not stored";
    }

    tintor::test::PipeTestServer pipe;
    tintor::SteadyPressClock pressClock;
    // A generous limit: the machine may be busy.
    tintor::LocalPipeTransport transport { pipe.name(), pressClock, 10000 };
    tintor::PressSender sender { transport, pressClock };
};

TEST_F(OpcEndToEndTest, RecordsFromTintorReachTheClientOncePerUpdatePeriod)
{
    OPCHANDLE groupHandle = 0;
    auto group = addGroup(u"press", TRUE, 100, &groupHandle);
    const auto handles = addItems(group.get(),
        { u"Density.Dens101", u"Density.Dens207", u"Ink.Ink101", u"Ink.Ink207", u"Sheet.Sheet207" });
    for (OPCHANDLE handle : handles)
        ASSERT_NE(0u, handle);
    auto sink = advise(group.get());

    sender.SendClear(); // the job starts
    ASSERT_FALSE(sender.recordsHeld()) << sender.errorText().toStdString();
    // A record every 20 ms for 1.2 s; the client's 100 ms subscription reports on the first tick
    // after each period, so every 120 ms.
    std::size_t seen = 0;
    for (int tick = 1; tick <= 60; ++tick) {
        const int d1 = 100 + tick;
        const int d2 = 200 + tick;
        ASSERT_NO_FATAL_FAILURE(send({ { 3, 1, 1, d1 }, { 4, 2, 7, d2 } }, 1000 + tick));
        clock_.advance(20);
        ticks_.tickAll();
        const auto changes = sink->dataChanges();
        ASSERT_LE(changes.size(), seen + 1) << "more than one change in a tick";
        if (changes.size() == seen)
            continue;
        seen = changes.size();
        const DataChange &change = changes.back();
        EXPECT_EQ(0u, change.transactionId);
        EXPECT_EQ(S_OK, change.masterError);
        ASSERT_EQ((std::vector<OPCHANDLE> { 1000, 1001, 1002, 1003, 1004 }), change.clientHandles);
        EXPECT_DOUBLE_EQ(d1 / 100.0, change.values[0]) << "tick " << tick;
        EXPECT_DOUBLE_EQ(d2 / 100.0, change.values[1]) << "tick " << tick;
        EXPECT_DOUBLE_EQ(3, change.values[2]);
        EXPECT_DOUBLE_EQ(4, change.values[3]);
        EXPECT_DOUBLE_EQ(1000 + tick, change.values[4]);
        for (WORD quality : change.qualities)
            EXPECT_EQ(OPC_QUALITY_GOOD, quality);
    }
    EXPECT_EQ(10u, seen);

    // "Data Selection" Ink: a record of a paper patch (ink 0) is not sent, the client keeps the
    // last value.
    sender.SendPressRecord(0, 1, 1, 50, 0, 2000, 0);
    ASSERT_NO_FATAL_FAILURE(send({ { 3, 2, 7, 250 } }, 2001));
    EXPECT_DOUBLE_EQ(1.60, pipe.store().value(StorePlane::Density, 1, 1));
    runFor(120);
    ASSERT_EQ(11u, sink->dataChanges().size());
    EXPECT_DOUBLE_EQ(1.60, sink->dataChanges().back().values[0]);
    EXPECT_DOUBLE_EQ(2.50, sink->dataChanges().back().values[1]);

    // CLEAR from Tintor at a job start empties the store; the client sees zeros.
    sender.SendClear();
    ASSERT_FALSE(sender.recordsHeld()) << sender.errorText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return pipe.store().value(StorePlane::Density, 2, 7) == 0.0; }));
    runFor(120);
    ASSERT_EQ(12u, sink->dataChanges().size());
    const DataChange cleared = sink->dataChanges().back();
    for (std::size_t i = 0; i < cleared.values.size(); ++i)
        EXPECT_EQ(0.0, cleared.values[i]) << "client handle " << cleared.clientHandles[i];
}

// The program's own group threads (20 ms) instead of the test's ticks: every new value reaches
// the client within a bounded wait.
TEST_F(OpcEndToEndTest, TheRealGroupThreadsDeliverWhileRecordsFlow)
{
    server_.reset();
    state_.reset();
    startServer(std::make_unique<OpcServerState>(pipe.store()));

    auto group = addGroup(u"threads", TRUE, 50);
    ASSERT_NE(0u, addItems(group.get(), { u"Density.Dens412" }).at(0));
    auto sink = advise(group.get());
    for (int round = 1; round <= 5; ++round) {
        const int density = 120 + round;
        ASSERT_NO_FATAL_FAILURE(send({ { 2, 4, 12, density } }, round));
        const bool delivered = waitUntil([&] {
            const auto changes = sink->dataChanges();
            return !changes.empty() && changes.back().values.at(0) == density / 100.0;
        });
        EXPECT_TRUE(delivered) << "round " << round;
    }
}

class OpcServerWindowTest : public OpcClientTest
{
protected:
    template <typename T> T *child(TFrmMain &window, const char *name)
    {
        return window.findChild<T *>(QString::fromLatin1(name));
    }
};

TEST_F(OpcServerWindowTest, CountsTheConnectedClientAndNotifiesItOnShutdown)
{
    PipeServerModel model(store_);
    ModelServerObjects objects(*state_);
    TFrmMain window(model, objects, objects);
    QSignalSpy finished(&window, &TFrmMain::shutdownFinished);
    QLabel *clients = child<QLabel>(window, "laClientCount");
    QLabel *groups = child<QLabel>(window, "laGroupCount");

    window.TimerTimer();
    EXPECT_EQ(QStringLiteral("1"), clients->text());
    EXPECT_EQ(QStringLiteral("0"), groups->text());

    auto group = addGroup(u"press", TRUE, 100);
    auto container = query<IConnectionPointContainer>(server_.get(), IID_IConnectionPointContainer);
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(S_OK, container->FindConnectionPoint(IID_IOPCShutdown, point.put()));
    ComPtr<TestShutdownSink> sink(TestShutdownSink::create());
    DWORD cookie = 0;
    ASSERT_EQ(S_OK, point->Advise(static_cast<IOPCShutdown *>(sink.get()), &cookie));
    window.TimerTimer();
    EXPECT_EQ(QStringLiteral("1"), clients->text());
    EXPECT_EQ(QStringLiteral("1"), groups->text());

    child<QPushButton>(window, "btnShutdown")->click();
    EXPECT_EQ(1, finished.size());
    {
        std::lock_guard guard(sink->lock_);
        EXPECT_EQ((std::vector<std::string> { "Terminated by User." }), sink->reasons);
    }

    // The client obeys: it lets go of everything.
    EXPECT_EQ(S_OK, point->Unadvise(cookie));
    point = {};
    container = {};
    group = {};
    server_.reset();
    window.TimerTimer();
    EXPECT_EQ(QStringLiteral("0"), clients->text());
    EXPECT_EQ(QStringLiteral("0"), groups->text());
}

TEST_F(OpcServerWindowTest, RunLetsClientsConnectOnce)
{
    OpcServerState waiting(store_, clock_, log_, ticks_);
    ModelServerObjects objects(waiting);
    PipeServerModel model(store_);
    TFrmMain window(model, objects, objects);
    EXPECT_FALSE(waiting.running());
    child<QPushButton>(window, "btnRun")->click();
    child<QPushButton>(window, "btnRun")->click();
    EXPECT_TRUE(waiting.running());
    ComPtr<IOPCServer> client;
    ASSERT_EQ(S_OK, waiting.createServerObject(IID_IOPCServer, reinterpret_cast<void **>(client.put())));
    window.TimerTimer();
    EXPECT_EQ(QStringLiteral("1"), child<QLabel>(window, "laClientCount")->text());
}

} // namespace
