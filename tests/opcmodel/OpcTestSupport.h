/*
 * Shared fixtures for OPC model tests: a clock and tick driver the test advances by hand, a log
 * that keeps each line, and reference-counted client sinks that record or fail callbacks.
 * OpcClientTest builds a fresh OpcServerState over a PatchValueStore with these, creates one
 * IOPCServer client, and offers helpers to add groups and items, advise a data sink and run ticks.
 * A test's time only moves through runFor or ManualOpcClock::advance. TearDown releases the
 * client, then the state, then checks that no client, attached group or test sink is left alive.
 */
#pragma once

#include "OpcDa.h"
#include "OpcServerState.h"
#include "PatchValueStore.h"
#include "sGroupThread.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

// A clock the test advances; both time bases move together.
class ManualOpcClock final : public OpcClock
{
public:
    // File time counts 100 ns ticks, so each millisecond adds 10000. For example, advance(20)
    // moves fileTimeNow by 200000 while steadyMilliseconds moves by 20.
    std::uint64_t fileTimeNow() const override { return base_ + milliseconds_.load() * 10000ull; }
    std::uint64_t steadyMilliseconds() const override { return milliseconds_.load(); }
    void advance(std::uint64_t ms) { milliseconds_.fetch_add(ms); }

private:
    // 2026-01-01 in file time.
    static constexpr std::uint64_t base_ = 134116992000000000ull;
    // Atomic because group threads may read the time while the test advances it.
    std::atomic<std::uint64_t> milliseconds_ { 1000 };
};

// Keeps every logged line so that a test can check that something was logged. The lock lets lines
// be added and read from different threads.
class RecordingLog final : public OpcLog
{
public:
    void logMessage(const std::string &text) override
    {
        std::lock_guard guard(lock_);
        lines_.push_back(text);
    }
    std::vector<std::string> lines() const
    {
        std::lock_guard guard(lock_);
        // Returns a copy made under the lock, so the caller can inspect it while logging goes on.
        return lines_;
    }

private:
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
};

// Reference counting shared by the test's own COM objects; counts the objects
// alive so that a test can check that everything was released.
class TestComObject
{
public:
    static int alive() { return alive_.load(); }

protected:
    TestComObject() { alive_.fetch_add(1); }
    ~TestComObject() { alive_.fetch_sub(1); }
    // Starts at 1: the object is born holding the reference that its creator owns.
    std::atomic<ULONG> references_ { 1 };

private:
    // One counter shared by every test COM object of any type, so TearDown can check that all of
    // them were deleted.
    static inline std::atomic<int> alive_ { 0 };
};

// The IUnknown of a client-side object that offers one interface besides IUnknown; it deletes
// itself when the last reference goes.
template <typename Interface>
class TestSink : public Interface, public TestComObject
{
public:
    // Both IUnknown and the offered interface return the same Interface pointer, so identity
    // comparisons through IUnknown hold. On refusal, *object is cleared as COM requires.
    HRESULT QueryInterface(REFIID riid, void **object) override
    {
        if (riid == IID_IUnknown || riid == iid_) {
            *object = static_cast<Interface *>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references_; }
    // The remaining count is kept in a local before the delete, so nothing is read from the object
    // after it is gone.
    ULONG Release() override
    {
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    explicit TestSink(REFIID iid) : iid_(iid) {}
    // Virtual so that delete this in Release destroys the most-derived sink and its recorded data.
    virtual ~TestSink() = default;

private:
    const IID iid_;
};

// A copy of one callback's arguments. values holds each VARIANT as a double, or -99999 when it is
// not VT_R8, and timestamps holds raw file-time ticks.
struct DataChange {
    DWORD transactionId = 0;
    OPCHANDLE group = 0;
    HRESULT masterQuality = 0;
    HRESULT masterError = 0;
    std::vector<OPCHANDLE> clientHandles;
    std::vector<double> values;
    std::vector<WORD> qualities;
    std::vector<std::uint64_t> timestamps;
    std::vector<HRESULT> errors;
};

// The client's IOPCDataCallback: records every call; can be told to fail or throw.
class TestDataSink final : public TestSink<IOPCDataCallback>
{
public:
    // The constructor is private, so this is the only way to make a sink. The caller receives the
    // sink's single starting reference.
    static TestDataSink *create() { return new TestDataSink(); }


    HRESULT OnDataChange(DWORD transactionId, OPCHANDLE group, HRESULT masterQuality, HRESULT masterError,
        DWORD count, OPCHANDLE *clientHandles, VARIANT *values, WORD *qualities, FILETIME *timestamps,
        HRESULT *errors) override
    {
        return record(dataChanges_, transactionId, group, masterQuality, masterError, count, clientHandles,
            values, qualities, timestamps, errors);
    }
    HRESULT OnReadComplete(DWORD transactionId, OPCHANDLE group, HRESULT masterQuality, HRESULT masterError,
        DWORD count, OPCHANDLE *clientHandles, VARIANT *values, WORD *qualities, FILETIME *timestamps,
        HRESULT *errors) override
    {
        return record(readCompletes_, transactionId, group, masterQuality, masterError, count, clientHandles,
            values, qualities, timestamps, errors);
    }
    // Write completions carry no values, qualities or times, so empty VARIANTs, zero qualities and
    // zero times are supplied to keep one record shape for all three callbacks.
    HRESULT OnWriteComplete(DWORD transactionId, OPCHANDLE group, HRESULT masterError, DWORD count,
        OPCHANDLE *clientHandles, HRESULT *errors) override
    {
        std::vector<VARIANT> none(count);
        for (VARIANT &v : none)
            VariantInit(&v);
        std::vector<WORD> qualities(count, 0);
        std::vector<FILETIME> times(count, FILETIME { 0, 0 });
        return record(writeCompletes_, transactionId, group, S_OK, masterError, count, clientHandles,
            none.data(), qualities.data(), times.data(), errors);
    }
    // Cancellations are acknowledged but not recorded.
    HRESULT OnCancelComplete(DWORD, OPCHANDLE) override { return S_OK; }

    std::vector<DataChange> dataChanges() const
    {
        std::lock_guard g(lock_);
        return dataChanges_;
    }
    std::vector<DataChange> readCompletes() const
    {
        std::lock_guard g(lock_);
        return readCompletes_;
    }
    std::vector<DataChange> writeCompletes() const
    {
        std::lock_guard g(lock_);
        return writeCompletes_;
    }
    // Any code other than S_OK is returned from later callbacks, and nothing is recorded for them.
    void failWith(HRESULT result) { failure_ = result; }
    void throwOnCall(bool on) { throws_ = on; }
    // Counts every callback, including ones that threw or returned failure.
    int calls() const { return calls_.load(); }

private:
    TestDataSink() : TestSink(IID_IOPCDataCallback) {}
    ~TestDataSink() override = default;

    HRESULT record(std::vector<DataChange> &into, DWORD transactionId, OPCHANDLE group, HRESULT masterQuality,
        HRESULT masterError, DWORD count, OPCHANDLE *clientHandles, VARIANT *values, WORD *qualities,
        FILETIME *timestamps, HRESULT *errors)
    {
        // The count is taken first so that it includes the calls that throw or fail below.
        calls_.fetch_add(1);
        if (throws_.load())
            throw std::runtime_error("client callback failed");
        if (failure_.load() != S_OK)
            return failure_.load();
        DataChange change;
        change.transactionId = transactionId;
        change.group = group;
        change.masterQuality = masterQuality;
        change.masterError = masterError;
        for (DWORD i = 0; i < count; ++i) {
            change.clientHandles.push_back(clientHandles[i]);
            // Only double values are kept. Any other VARIANT type is recorded as -99999, so a test
            // can see that it was not VT_R8.
            change.values.push_back(values[i].vt == VT_R8 ? values[i].dblVal : -99999);
            change.qualities.push_back(qualities[i]);
            change.timestamps.push_back(fileTimeTicks(timestamps[i]));
            change.errors.push_back(errors[i]);
        }
        // The arguments are copied before the lock is taken; the lock only guards the append,
        // since callbacks may arrive from group threads while the test reads.
        std::lock_guard guard(lock_);
        into.push_back(std::move(change));
        return S_OK;
    }

    mutable std::mutex lock_;
    std::vector<DataChange> dataChanges_;
    std::vector<DataChange> readCompletes_;
    std::vector<DataChange> writeCompletes_;
    std::atomic<HRESULT> failure_ { S_OK };
    std::atomic<bool> throws_ { false };
    std::atomic<int> calls_ { 0 };
};

class TestShutdownSink final : public TestSink<IOPCShutdown>
{
public:
    static TestShutdownSink *create() { return new TestShutdownSink(); }
    HRESULT ShutdownRequest(LPCWSTR reason) override
    {
        std::lock_guard guard(lock_);
        reasons.push_back(utf8FromWide(reason));
        return S_OK;
    }
    // Public so that a test can read reasons while holding lock_.
    std::mutex lock_;
    std::vector<std::string> reasons;

private:
    TestShutdownSink() : TestSink(IID_IOPCShutdown) {}
    ~TestShutdownSink() override = default;
};

// Frees what a call returned in task memory.
struct TaskFree {
    template <typename T> static void array(T *&p)
    {
        CoTaskMemFree(p);
        p = nullptr;
    }
    // Each VARIANT is cleared before the array is freed, so any memory a value owns is released
    // too. A null array skips the loop, and the pointer is left null.
    static void states(OPCITEMSTATE *&states, DWORD count)
    {
        if (states)
            for (DWORD i = 0; i < count; ++i)
                VariantClear(&states[i].vDataValue);
        array(states);
    }
};

inline std::string text(LPCWSTR wide)
{
    return utf8FromWide(wide);
}

// A fresh server over a fresh store, ticked and timed by the test.
class OpcClientTest : public ::testing::Test
{
protected:
    // An ASSERT failure here stops the test before its body runs, because without a server no
    // helper below can work.
    void SetUp() override
    {
        state_ = std::make_unique<OpcServerState>(store_, clock_, log_, ticks_);
        state_->run();
        ASSERT_EQ(S_OK, state_->createServerObject(IID_IOPCServer, reinterpret_cast<void **>(server_.put())));
    }
    // Order matters: the client is released before the client count is checked, and the state is
    // destroyed before checking that the tick driver has no groups attached.
    void TearDown() override
    {
        server_.reset();
        if (state_) {
            EXPECT_EQ(0, state_->clientCount());
        }
        state_.reset();
        EXPECT_EQ(0, ticks_.attachedCount()) << "a group outlived its client";
        EXPECT_EQ(0, TestComObject::alive()) << "a sink was not released";
    }

    // Failure is an EXPECT rather than an ASSERT, so the test goes on with a null result.
    template <typename I> ComPtr<I> query(IUnknown *object, REFIID iid)
    {
        ComPtr<I> result;
        EXPECT_EQ(S_OK, object->QueryInterface(iid, reinterpret_cast<void **>(result.put())));
        return result;
    }

    // Adds a group and returns its IOPCItemMgt.
    ComPtr<IOPCItemMgt> addGroup(const char16_t *name, bool active, DWORD rate,
        OPCHANDLE *serverHandle = nullptr, IOPCServer *on = nullptr)
    {
        ComPtr<IOPCItemMgt> group;
        OPCHANDLE handle = 0;
        DWORD revised = 0;
        // The on argument lets a test add groups through a second client. The call passes client
        // handle 77, no time bias or deadband, and locale 0.
        const HRESULT result = (on ? on : server_.get())
                                   ->AddGroup(name, active, rate, 77, nullptr, nullptr, 0, &handle, &revised,
                                       IID_IOPCItemMgt, reinterpret_cast<LPUNKNOWN *>(group.put()));
        EXPECT_TRUE(SUCCEEDED(result)) << std::hex << result;
        if (serverHandle)
            *serverHandle = handle;
        return group;
    }

    // Adds items by item ID (client handle = index + 1000); returns their server handles (0 for failures).
    std::vector<OPCHANDLE> addItems(IOPCItemMgt *group, const std::vector<std::u16string> &ids,
        std::vector<HRESULT> *errorsOut = nullptr, HRESULT *resultOut = nullptr)
    {
        std::vector<OPCITEMDEF> definitions(ids.size());
        // The copies give writable buffers for the LPWSTR item ID fields and stay alive until
        // AddItems returns.
        std::vector<std::u16string> copies = ids;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            definitions[i] = OPCITEMDEF {};
            definitions[i].szAccessPath = const_cast<LPWSTR>(u"");
            definitions[i].szItemID = copies[i].data();
            definitions[i].bActive = TRUE;
            // Client handles start at 1000, so the third item gets 1002.
            definitions[i].hClient = static_cast<OPCHANDLE>(1000 + i);
            definitions[i].vtRequestedDataType = VT_EMPTY;
        }
        OPCITEMRESULT *results = nullptr;
        HRESULT *errors = nullptr;
        const HRESULT result
            = group->AddItems(static_cast<DWORD>(ids.size()), definitions.data(), &results, &errors);
        if (resultOut)
            *resultOut = result;
        std::vector<OPCHANDLE> handles;
        // On an overall failure, the returned handles and errorsOut stay empty; otherwise there is
        // one entry per ID.
        if (SUCCEEDED(result)) {
            for (std::size_t i = 0; i < ids.size(); ++i) {
                handles.push_back(errors[i] == S_OK ? results[i].hServer : 0);
                if (errorsOut)
                    errorsOut->push_back(errors[i]);
            }
        }
        TaskFree::array(results);
        TaskFree::array(errors);
        return handles;
    }

    // Advises a new sink on the group's IOPCDataCallback connection point.
    ComPtr<TestDataSink> advise(IUnknown *group, DWORD *cookie = nullptr)
    {
        auto container = query<IConnectionPointContainer>(group, IID_IConnectionPointContainer);
        ComPtr<IConnectionPoint> point;
        EXPECT_EQ(S_OK, container->FindConnectionPoint(IID_IOPCDataCallback, point.put()));
        ComPtr<TestDataSink> sink(TestDataSink::create());
        DWORD localCookie = 0;
        EXPECT_EQ(S_OK, point->Advise(static_cast<IOPCDataCallback *>(sink.get()), &localCookie));
        if (cookie)
            *cookie = localCookie;
        return sink;
    }

    // Runs ticks for the given time, one per 20 ms, as the group threads would.
    void runFor(std::uint64_t milliseconds)
    {
        // One tick per started 20 ms step, with the clock moved before each tick. For example,
        // runFor(50) runs three ticks and advances the clock by 60 ms.
        for (std::uint64_t t = 0; t < milliseconds; t += 20) {
            clock_.advance(20);
            ticks_.tickAll();
        }
    }

    // Declared before state_, so they are destroyed after it; the server state holds on to them
    // for its whole life.
    PatchValueStore store_;
    ManualOpcClock clock_;
    RecordingLog log_;
    ManualTickDriver ticks_;
    std::unique_ptr<OpcServerState> state_;
    // Declared last, so it is released first when the fixture is destroyed.
    ComPtr<IOPCServer> server_;
};
