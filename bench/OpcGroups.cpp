// The OPC server under load: 10 groups of all 1280 items at a 100 ms update
// rate. Measures the cost of one group's subscription tick, and, over a few
// seconds on the real 20 ms group threads, the process CPU share and the latency
// from a store change to the OnDataChange that carries it.
#include "OpcDa.h"
#include "OpcServerState.h"
#include "PatchValueStore.h"
#include "sGroupThread.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

using SteadyClock = std::chrono::steady_clock;

// Ten groups, each subscribed to every item.
constexpr int GroupCount = 10;
// 1280 = 5 prefixes × 4 heads × 64 patches, as allItemIds builds them.
constexpr int ItemsPerGroup = 1280;

class NullLog final : public OpcLog
{
public:
    void logMessage(const std::string &) override { }
};

// Changes of Density.Dens101 are numbered: density k hundredths is change k,
// made at changeTimes[k].
struct ChangeClock {
    // Change numbers at or above this are ignored by the sinks, which keeps them inside
    // changeTimes.
    static constexpr int MaxChanges = 256;
    // Written by the benchmark thread and read on the group threads, hence atomic.
    std::array<std::atomic<std::int64_t>, MaxChanges> changeTimes {};
};

// Steady-clock microseconds, comparable only with other readings in this process.
std::int64_t nowMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now().time_since_epoch())
        .count();
}

// Counts every callback and delivered item. For client handle 0 it times each newer change against
// the moment it was made, in milliseconds.
class LatencySink final : public IOPCDataCallback
{
public:
    explicit LatencySink(const ChangeClock &changes)
        : changes_(changes)
    {
    }
    HRESULT QueryInterface(REFIID riid, void **object) override
    {
        if (riid == IID_IUnknown || riid == IID_IOPCDataCallback) {
            *object = static_cast<IOPCDataCallback *>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references_; }
    // Only counts down and never deletes; GroupSinks owns the sink through a unique_ptr.
    ULONG Release() override { return --references_; } // lives on the benchmark's stack

    HRESULT OnDataChange(DWORD, OPCHANDLE, HRESULT, HRESULT, DWORD count, OPCHANDLE *clientHandles,
        VARIANT *values, WORD *, FILETIME *, HRESULT *) override
    {
        callbacks_.fetch_add(1);
        itemsDelivered_.fetch_add(count);
        for (DWORD i = 0; i < count; ++i) {
            if (clientHandles[i] != 0) // client handle 0: Density.Dens101
                continue;
            // Rounds the delivered density back to its change number, e.g. 0.24 gives lround(24.0)
            // = 24; rounding absorbs results such as 23.999999.
            const int change = static_cast<int>(std::lround(values[i].dblVal * 100));
            // Only a change above the last one seen is timed, so later callbacks repeating the
            // same value add no latency sample.
            if (change > lastChange_ && change < ChangeClock::MaxChanges) {
                lastChange_ = change;
                const std::int64_t made = changes_.changeTimes[static_cast<std::size_t>(change)].load();
                // latencies() copies the vector from the benchmark thread while group threads
                // append, so both take the lock.
                std::lock_guard guard(lock_);
                latencies_.push_back(static_cast<double>(nowMicroseconds() - made) / 1000.0);
            }
        }
        return S_OK;
    }
    HRESULT OnReadComplete(DWORD, OPCHANDLE, HRESULT, HRESULT, DWORD, OPCHANDLE *, VARIANT *, WORD *,
        FILETIME *, HRESULT *) override
    {
        return S_OK;
    }
    HRESULT OnWriteComplete(DWORD, OPCHANDLE, HRESULT, DWORD, OPCHANDLE *, HRESULT *) override
    {
        return S_OK;
    }
    HRESULT OnCancelComplete(DWORD, OPCHANDLE) override { return S_OK; }

    std::vector<double> latencies()
    {
        std::lock_guard guard(lock_);
        return latencies_;
    }
    long callbacks() const { return callbacks_.load(); }
    long itemsDelivered() const { return itemsDelivered_.load(); }

private:
    const ChangeClock &changes_;
    std::atomic<ULONG> references_ { 1 };
    std::atomic<long> callbacks_ { 0 };
    std::atomic<long> itemsDelivered_ { 0 };
    int lastChange_ = 0; // group thread only
    std::mutex lock_;
    std::vector<double> latencies_;
};

// Prefix is the outer loop, then head, then patch, so ids run Density.Dens101 to Density.Dens164,
// then 201, and so on, with head 4 patch 64 as 464. Index 0, used as client handle 0, is
// Density.Dens101.
std::vector<std::u16string> allItemIds()
{
    std::vector<std::u16string> ids;
    const char16_t *prefixes[] = { u"Density.Dens", u"Ink.Ink", u"Sheet.Sheet", u"Diff.Diff", u"RGB.RGB" };
    for (const char16_t *prefix : prefixes)
        for (int head = 1; head <= 4; ++head)
            for (int patch = 1; patch <= 64; ++patch) {
                const std::string n = std::to_string(100 * head + patch);
                ids.push_back(prefix + std::u16string(n.begin(), n.end()));
            }
    return ids; // Density.Dens101 first
}

// One client with GroupCount groups of every item, each with a sink.
struct Client {
    // Creates the server object and builds one definition per item, active, with its index as
    // client handle. It then adds GroupCount active groups at a 100 ms rate with all items each. A
    // group with a sink at its index is advised to it through its connection point.
    Client(OpcServerState &state, std::vector<LatencySink *> sinks)
    {
        state.createServerObject(IID_IOPCServer, reinterpret_cast<void **>(server.put()));
        auto ids = allItemIds();
        std::vector<OPCITEMDEF> definitions(ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i) {
            definitions[i] = OPCITEMDEF {};
            definitions[i].szItemID = ids[i].data();
            definitions[i].bActive = TRUE;
            definitions[i].hClient = static_cast<OPCHANDLE>(i);
        }
        for (int g = 0; g < GroupCount; ++g) {
            ComPtr<IOPCItemMgt> group;
            OPCHANDLE handle = 0;
            DWORD revised = 0;
            // Names group0 to group9; one character per digit is enough while GroupCount stays at
            // ten or below.
            const std::u16string name = u"group" + std::u16string(1, static_cast<char16_t>(u'0' + g));
            server->AddGroup(name.c_str(), TRUE, 100, static_cast<OPCHANDLE>(g), nullptr, nullptr, 0, &handle,
                &revised, IID_IOPCItemMgt, reinterpret_cast<LPUNKNOWN *>(group.put()));
            OPCITEMRESULT *results = nullptr;
            HRESULT *errors = nullptr;
            group->AddItems(static_cast<DWORD>(definitions.size()), definitions.data(), &results, &errors);
            // The result and error arrays returned by AddItems are released at once; they are not
            // inspected.
            CoTaskMemFree(results);
            CoTaskMemFree(errors);
            if (g < static_cast<int>(sinks.size())) {
                ComPtr<IConnectionPointContainer> container;
                group->QueryInterface(
                    IID_IConnectionPointContainer, reinterpret_cast<void **>(container.put()));
                ComPtr<IConnectionPoint> point;
                container->FindConnectionPoint(IID_IOPCDataCallback, point.put());
                DWORD cookie = 0;
                point->Advise(static_cast<IOPCDataCallback *>(sinks[static_cast<std::size_t>(g)]), &cookie);
            }
            groups.push_back(std::move(group));
        }
    }
    ComPtr<IOPCServer> server;
    std::vector<ComPtr<IOPCItemMgt>> groups;
};

// One latency sink per group, each timing the changes of the same change clock.
struct GroupSinks {
    // All sinks share one ChangeClock, so each times the same changes against the same moments.
    GroupSinks()
    {
        for (int g = 0; g < GroupCount; ++g)
            all.push_back(std::make_unique<LatencySink>(changes));
    }
    std::vector<LatencySink *> pointers() const
    {
        std::vector<LatencySink *> result;
        for (const auto &sink : all)
            result.push_back(sink.get());
        return result;
    }

    ChangeClock changes;
    std::vector<std::unique_ptr<LatencySink>> all;
};

class SteppedClock final : public OpcClock
{
public:
    // Time moves only through advance. One millisecond is 10 000 of FILETIME's 100-ns units added
    // to a fixed base.
    std::uint64_t fileTimeNow() const override { return 130000000000000000ull + ms_.load() * 10000; }
    std::uint64_t steadyMilliseconds() const override { return ms_.load(); }
    void advance(std::uint64_t ms) { ms_.fetch_add(ms); }

private:
    std::atomic<std::uint64_t> ms_ { 0 };
};

// One subscription of ten groups of 1280 items: what the group threads do per update period.
void BM_SubscriptionTick10x1280(benchmark::State &benchState)
{
    PatchValueStore store;
    SteppedClock clock;
    NullLog log;
    ManualTickDriver ticks;
    GroupSinks sinks;
    {
        OpcServerState state(store, clock, log, ticks);
        state.run();
        Client client(state, sinks.pointers());
        for (auto _ : benchState) {
            // Each step is longer than the 100 ms rate the groups were added with, so every
            // tickAll comes one full update period later.
            clock.advance(101);
            ticks.tickAll();
        }
        // Scales group 0's delivered item count by GroupCount, taking groups as equal; kIsRate
        // divides by the run's time.
        benchState.counters["items_per_s"] = benchmark::Counter(
            static_cast<double>(sinks.all[0]->itemsDelivered()) * GroupCount, benchmark::Counter::kIsRate);
    }
}
BENCHMARK(BM_SubscriptionTick10x1280)->Unit(benchmark::kMillisecond);

// CPU time of all the process's threads, so the share computed from it can exceed 100 % on several
// cores.
double processCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The real thing for a few seconds: 20 ms group threads, the system clock, the
// store changing four times a second as the pipe listener would change it.
void BM_LiveGroups10x1280(benchmark::State &benchState)
{
    // Runs once, building a fresh server with real group threads each time.
    for (auto _ : benchState) {
        PatchValueStore store;
        SystemOpcClock clock;
        NullLog log;
        ThreadTickDriver threads;
        GroupSinks sinks;
        OpcServerState state(store, clock, log, threads);
        state.run();
        std::vector<double> latencies;
        double cpu = 0;
        double wall = 0;
        long callbacks = 0;
        {
            Client client(state, sinks.pointers());
            // Lets the group threads start delivering before CPU and wall time are measured.
            std::this_thread::sleep_for(std::chrono::milliseconds(300)); // settle
            const double cpuStart = processCpuSeconds();
            const auto wallStart = SteadyClock::now();
            const long callbacksStart = sinks.all[0]->callbacks();
            for (int change = 1; change <= 24; ++change) {
                // The time is stored before the store changes, so a callback seeing change k
                // always finds its time already set.
                sinks.changes.changeTimes[static_cast<std::size_t>(change)].store(nowMicroseconds());
                store.StoreRecord(1, 1, 1, change, 0, change, 0);
                // 24 changes at 250 ms apart take about six seconds of wall time.
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
            }
            cpu = processCpuSeconds() - cpuStart;
            wall = std::chrono::duration<double>(SteadyClock::now() - wallStart).count();
            // Callbacks of group 0 only, so the counter is per group.
            callbacks = sinks.all[0]->callbacks() - callbacksStart;
            // Pools the samples of all ten sinks, so up to 240 changes can be seen.
            for (auto &sink : sinks.all)
                for (double l : sink->latencies())
                    latencies.push_back(l);
        }
        std::sort(latencies.begin(), latencies.end());
        double sum = 0;
        for (double l : latencies)
            sum += l;
        benchState.counters["cpu_share_pct"] = 100.0 * cpu / wall;
        benchState.counters["callbacks_per_group_per_s"] = static_cast<double>(callbacks) / wall;
        benchState.counters["latency_mean_ms"]
            = latencies.empty() ? -1 : sum / static_cast<double>(latencies.size());
        // Index floor(0.95 × (n − 1)) of the sorted samples, e.g. n = 240 gives 227.05, so index
        // 227; -1 marks a run with no samples.
        benchState.counters["latency_p95_ms"] = latencies.empty()
            ? -1
            : latencies[static_cast<std::size_t>(0.95 * static_cast<double>(latencies.size() - 1))];
        benchState.counters["latency_max_ms"] = latencies.empty() ? -1 : latencies.back();
        benchState.counters["changes_seen"] = static_cast<double>(latencies.size());
    }
}
// Iterations(1) with real time, since the body sleeps for most of its run.
BENCHMARK(BM_LiveGroups10x1280)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
