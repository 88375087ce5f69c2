// Group threads share items, queues and nodes with client calls and the pipe
// listener's store writes; these tests run them at once (meant for the
// ThreadSanitizer build as much as for the plain one).
#include "OpcTestSupport.h"

#include <condition_variable>
#include <thread>

namespace
{

// A sink that wakes a waiting test on every data change.
class SignallingSink final : public TestSink<IOPCDataCallback>
{
public:
    // Constructor and destructor are private, so instances come only from create() and end only
    // through reference counting.
    static SignallingSink *create() { return new SignallingSink(); }
    // Counts the change and records the first value under the lock, and takes any pending object
    // out of the slot there so that only one callback releases it.
    HRESULT OnDataChange(DWORD, OPCHANDLE, HRESULT, HRESULT, DWORD count, OPCHANDLE *, VARIANT *values,
        WORD *, FILETIME *, HRESULT *) override
    {
        IUnknown *release = nullptr;
        {
            std::lock_guard guard(lock_);
            ++changes_;
            // With no items the value recorded is 0; otherwise the first value is read as a
            // double.
            lastValue_ = count > 0 ? values[0].dblVal : 0;
            std::swap(release, releaseInCallback_);
        }
        // The client lets go of its last reference from inside the callback.
        if (release)
            release->Release();
        // Waiters are woken after the lock is released, so they can take it at once to check the
        // count.
        wake_.notify_all();
        return S_OK;
    }
    HRESULT OnReadComplete(DWORD, OPCHANDLE, HRESULT, HRESULT, DWORD, OPCHANDLE *, VARIANT *, WORD *,
        FILETIME *, HRESULT *) override
    {
        std::lock_guard guard(lock_);
        ++reads_;
        return S_OK;
    }
    HRESULT OnWriteComplete(DWORD, OPCHANDLE, HRESULT, DWORD, OPCHANDLE *, HRESULT *) override
    {
        return S_OK;
    }
    HRESULT OnCancelComplete(DWORD, OPCHANDLE) override { return S_OK; }

    bool waitForChanges(int count)
    {
        std::unique_lock guard(lock_);
        // The predicate guards against spurious wake-ups; after 20 seconds it returns false, which
        // the tests assert on.
        return wake_.wait_for(guard, std::chrono::seconds(20), [&] { return changes_ >= count; });
    }
    int changes()
    {
        std::lock_guard guard(lock_);
        return changes_;
    }
    // The object is released by the next data change instead of here.
    void releaseInCallback(IUnknown *object)
    {
        std::lock_guard guard(lock_);
        releaseInCallback_ = object;
    }

private:
    SignallingSink()
        : TestSink(IID_IOPCDataCallback)
    {
    }
    ~SignallingSink() override = default;
    std::mutex lock_;
    std::condition_variable wake_;
    int changes_ = 0;
    int reads_ = 0;
    double lastValue_ = 0;
    // Holds one raw reference handed over by the test; the swap in OnDataChange ensures it is
    // released once.
    IUnknown *releaseInCallback_ = nullptr;
};

// Connects a new SignallingSink to the group's data-change connection point and returns it; the
// advise cookie is not kept.
ComPtr<SignallingSink> adviseSignalling(IUnknown *group)
{
    ComPtr<IConnectionPointContainer> container;
    group->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void **>(container.put()));
    ComPtr<IConnectionPoint> point;
    container->FindConnectionPoint(IID_IOPCDataCallback, point.put());
    ComPtr<SignallingSink> sink(SignallingSink::create());
    DWORD cookie = 0;
    EXPECT_EQ(S_OK, point->Advise(static_cast<IOPCDataCallback *>(sink.get()), &cookie));
    return sink;
}

} // namespace

using Concurrency = OpcClientTest;

TEST_F(Concurrency, clientCallsStoreWritesAndTicksAtOnce)
{
    auto group = addGroup(u"busy", TRUE, 50);
    auto sink = advise(group.get());
    addItems(group.get(), { u"Density.Dens101", u"Density.Dens464" });
    std::atomic<bool> done { false };

    // Keeps the clock moving in 20 ms steps and ticks every group until the main thread is done.
    std::thread ticker([&] {
        while (!done.load()) {
            clock_.advance(20);
            ticks_.tickAll();
        }
    });
    std::thread pipe([&] {
        // Writes up to 2000 records whose fields cycle with i, stopping early if the rounds finish
        // first.
        for (int i = 0; i < 2000 && !done.load(); ++i)
            store_.StoreRecord(i % 10, 1 + i % 4, 1 + i % 64, i, -i, i, i);
    });

    auto sync = query<IOPCSyncIO>(group.get(), IID_IOPCSyncIO);
    auto async = query<IOPCAsyncIO2>(group.get(), IID_IOPCAsyncIO2);
    auto state = query<IOPCGroupStateMgt>(group.get(), IID_IOPCGroupStateMgt);
    // Each round adds and removes items, reads them synchronously and asynchronously, cancels
    // every third async read, refreshes, toggles the group's active state and creates and drops
    // groups, all while ticks and store writes run.
    for (int round = 0; round < 60; ++round) {
        auto handles = addItems(group.get(), { u"Ink.Ink101", u"RGB.RGB301", u"Sheet.Sheet464" });
        OPCITEMSTATE *states = nullptr;
        HRESULT *errors = nullptr;
        ASSERT_EQ(
            S_OK, sync->Read(round % 2 ? OPC_DS_DEVICE : OPC_DS_CACHE, 3, handles.data(), &states, &errors));
        TaskFree::states(states, 3);
        TaskFree::array(errors);
        DWORD cancelId = 0;
        ASSERT_EQ(S_OK, async->Read(3, handles.data(), static_cast<DWORD>(round + 1), &cancelId, &errors));
        TaskFree::array(errors);
        if (round % 3 == 0)
            async->Cancel2(cancelId);
        DWORD refreshCancel = 0;
        async->Refresh2(OPC_DS_CACHE, 1000 + static_cast<DWORD>(round), &refreshCancel);
        // Inactive on rounds divisible by 5 (0, 5, 10 …), active otherwise.
        BOOL active = round % 5 != 0;
        DWORD revised = 0;
        state->SetState(nullptr, &revised, &active, nullptr, nullptr, nullptr, nullptr);
        ASSERT_EQ(S_OK, group->RemoveItems(3, handles.data(), &errors));
        TaskFree::array(errors);
        auto extra = addGroup(nullptr, TRUE, 50);
        addItems(extra.get(), { u"Diff.Diff101" });
        // The "busy" group and this round's extra group both exist at this point.
        EXPECT_GE(state_->groupCount(), 2);
        OPCSERVERSTATUS *status = nullptr;
        ASSERT_EQ(S_OK, server_->GetStatus(&status));
        // The caller frees the vendor string and the status block with CoTaskMemFree.
        CoTaskMemFree(status->szVendorInfo);
        CoTaskMemFree(status);
        LPUNKNOWN unused = nullptr;
        OPCHANDLE handle = 0;
        DWORD rate = 0;
        // Group creation and removal while ticks run.
        ASSERT_EQ(S_OK,
            server_->AddGroup(
                u"short", TRUE, 50, 1, nullptr, nullptr, 0, &handle, &rate, IID_IUnknown, &unused));
        // Removed by force while the client still holds its reference, which is released just
        // after.
        server_->RemoveGroup(handle, TRUE);
        unused->Release();
    }
    // The threads are stopped and joined before the final check, so runFor runs with no other
    // thread active.
    done.store(true);
    ticker.join();
    pipe.join();
    // However the threads were scheduled, the group still reports afterwards.
    runFor(200);
    EXPECT_GT(sink->dataChanges().size(), 0u);
}

TEST_F(Concurrency, groupThreadsDeliverDataChanges)
{
    // The program's driver: a thread per group, here with a 1 ms period; the
    // test moves the clock on and waits for the group thread's callbacks.
    ThreadTickDriver threads(std::chrono::milliseconds(1));
    // The same store, clock and log as the fixture, but a group thread per group driven by
    // ThreadTickDriver.
    OpcServerState state(store_, clock_, log_, threads);
    state.run();
    ComPtr<IOPCServer> server;
    ASSERT_EQ(S_OK, state.createServerObject(IID_IOPCServer, reinterpret_cast<void **>(server.put())));
    auto group = addGroup(u"threaded", TRUE, 100, nullptr, server.get());
    addItems(group.get(), { u"Density.Dens101" });
    auto sink = adviseSignalling(group.get());
    for (int period = 1; period <= 3; ++period) {
        // A new value each period (101, 102, 103), so each tick has a change to report.
        store_.StoreRecord(1, 1, 1, 100 + period, 0, 0, 0);
        // 101 ms is past the group's 100 ms update rate, so the group thread's next tick sends a
        // change.
        clock_.advance(101);
        ASSERT_TRUE(sink->waitForChanges(period)) << period;
        clock_.advance(1); // later changes need a later timestamp
    }
    EXPECT_EQ(1, state.groupCount());
}

TEST_F(Concurrency, aGroupReleasedInsideItsOwnCallbackEndsCleanly)
{
    // The group is removed from the server by force and its last client reference is then handed
    // to the sink, so the group's final release happens inside its own callback on its group
    // thread.
    ThreadTickDriver threads(std::chrono::milliseconds(1));
    OpcServerState state(store_, clock_, log_, threads);
    state.run();
    ComPtr<IOPCServer> server;
    ASSERT_EQ(S_OK, state.createServerObject(IID_IOPCServer, reinterpret_cast<void **>(server.put())));
    OPCHANDLE handle = 0;
    auto group = addGroup(u"self", TRUE, 100, &handle, server.get());
    addItems(group.get(), { u"Ink.Ink101" });
    auto sink = adviseSignalling(group.get());
    server->RemoveGroup(handle, TRUE);
    // detach() gives up the ComPtr's reference without releasing it; the sink consumes it.
    sink->releaseInCallback(group.detach());
    clock_.advance(101);
    ASSERT_TRUE(sink->waitForChanges(1));
    // Once the callback has released it, no group remains.
    EXPECT_EQ(0, state.groupCount());
}

TEST_F(Concurrency, theServerEndsSafelyWhileAClientStillHoldsAGroup)
{
    // The server ends while its group threads run subscriptions for a group the client still holds.
    // No thread reaches the server afterwards (the address-sanitizer build checks every access),
    // the callbacks stop, and the client's later calls answer without the server.
    enum class Held { GroupOnly, GroupAndServerObject };
    // Runs once with only the group held and once with the server object held as well.
    for (const Held held : { Held::GroupOnly, Held::GroupAndServerObject }) {
        SCOPED_TRACE(held == Held::GroupOnly ? "group only" : "group and server object");
        ThreadTickDriver threads(std::chrono::milliseconds(1));
        auto state = std::make_unique<OpcServerState>(store_, clock_, log_, threads);
        state->run();
        ComPtr<IOPCServer> server;
        ASSERT_EQ(S_OK, state->createServerObject(IID_IOPCServer, reinterpret_cast<void **>(server.put())));
        auto group = addGroup(u"held", TRUE, 50, nullptr, server.get());
        auto handles = addItems(group.get(), { u"Density.Dens101", u"Ink.Ink101" });
        auto sink = adviseSignalling(group.get());
        std::atomic<bool> ended { false };
        // Keeps the clock moving so the group threads are still delivering while the server ends.
        std::thread clockMover([&] {
            while (!ended.load()) {
                clock_.advance(60);
                std::this_thread::yield();
            }
        });
        // The server is ended only after at least three changes have arrived.
        ASSERT_TRUE(sink->waitForChanges(3));
        if (held == Held::GroupOnly)
            server.reset();
        state.reset();
        ended.store(true);
        clockMover.join();
        // Any change counted after this point would show a callback after the server ended.
        const int changesAtEnd = sink->changes();

        auto sync = query<IOPCSyncIO>(group.get(), IID_IOPCSyncIO);
        OPCITEMSTATE *states = nullptr;
        HRESULT *errors = nullptr;
        // After the end the group answers on its own: S_FALSE with an invalid handle for the first
        // item.
        ASSERT_EQ(S_FALSE, sync->Read(OPC_DS_DEVICE, 2, handles.data(), &states, &errors));
        EXPECT_EQ(OPC_E_INVALIDHANDLE, errors[0]);
        TaskFree::states(states, 2);
        TaskFree::array(errors);
        HRESULT added = S_OK;
        // Adding items, refreshing and cloning fail the same way once the server is gone.
        addItems(group.get(), { u"Ink.Ink102" }, nullptr, &added);
        EXPECT_EQ(E_FAIL, added);
        auto async = query<IOPCAsyncIO2>(group.get(), IID_IOPCAsyncIO2);
        DWORD cancelId = 0;
        EXPECT_EQ(CONNECT_E_NOCONNECTION, async->Refresh2(OPC_DS_DEVICE, 4, &cancelId));
        auto groupState = query<IOPCGroupStateMgt>(group.get(), IID_IOPCGroupStateMgt);
        LPUNKNOWN clone = nullptr;
        EXPECT_EQ(E_FAIL, groupState->CloneGroup(u"copy", IID_IOPCItemMgt, &clone));
        // Only in the round where the client still holds the server object, whose calls must fail
        // too.
        if (server) {
            OPCSERVERSTATUS *status = nullptr;
            EXPECT_EQ(E_FAIL, server->GetStatus(&status));
            OPCHANDLE handle = 0;
            DWORD revised = 0;
            LPUNKNOWN another = nullptr;
            EXPECT_EQ(E_FAIL,
                server->AddGroup(
                    u"late", TRUE, 100, 1, nullptr, nullptr, 0, &handle, &revised, IID_IUnknown, &another));
            auto browser
                = query<IOPCBrowseServerAddressSpace>(server.get(), IID_IOPCBrowseServerAddressSpace);
            EXPECT_EQ(E_FAIL, browser->ChangeBrowsePosition(OPC_BROWSE_DOWN, u"Ink"));
        }
        EXPECT_EQ(changesAtEnd, sink->changes());
        group.reset();
        server.reset();
        sink.reset();
        // Every test COM object, the sink included, is gone once the client's references are
        // dropped.
        EXPECT_EQ(0, TestComObject::alive()) << "the cut-off group kept the client's callback";
        const auto lines = log_.lines();
        ASSERT_FALSE(lines.empty());
        // The server's last log line records that the group was cut off.
        EXPECT_NE(std::string::npos, lines.back().find("cut off"));
    }
}
