// Pipe transactions end to end: Tintor's client code -> local socket -> the OPC server's
// listener -> hand-over to the user-interface thread -> patch value store.
#include "BenchMain.h"
#include "ListenerClock.h"
#include "LocalPipeTransport.h"
#include "PatchValueStore.h"
#include "PipeListener.h"
#include "PipeServerModel.h"
#include "PressClock.h"
#include "PressRecord.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <benchmark/benchmark.h>

namespace
{

// The server side with its user-interface thread, shared by every benchmark of the run.
class BenchServer
{
public:
    BenchServer()
        : name_(QStringLiteral("tintor-bench-%1").arg(QCoreApplication::applicationPid()))
    {
        model_ = new opcserver::PipeServerModel(store_);
        model_->moveToThread(&uiThread_);
        uiThread_.start();
        listener_ = std::make_unique<opcserver::PipeListener>(name_, *model_, clock_);
        listener_->start();
    }
    ~BenchServer()
    {
        listener_->stop();
        QMetaObject::invokeMethod(
            model_, [m = model_] { delete m; }, Qt::BlockingQueuedConnection);
        uiThread_.quit();
        uiThread_.wait();
    }
    const QString &name() const { return name_; }
    PatchValueStore &store() { return store_; }

private:
    QString name_;
    PatchValueStore store_;
    opcserver::SteadyListenerClock clock_;
    QThread uiThread_;
    opcserver::PipeServerModel *model_ = nullptr;
    std::unique_ptr<opcserver::PipeListener> listener_;
};

BenchServer *server = nullptr;

// One record per iteration, as the console sends them; the time per iteration is the latency
// of one transaction as the sender sees it.
void BM_RecordTransaction(benchmark::State &state)
{
    tintor::SteadyPressClock clock;
    tintor::LocalPipeTransport transport(server->name(), clock, 1000);
    const int head = static_cast<int>(state.thread_index() % 4) + 1;
    std::int64_t sheet = 0;
    std::int64_t failed = 0;
    for (auto _ : state) {
        ++sheet;
        const int patch = static_cast<int>(sheet % 64) + 1;
        const auto result = transport.call(tintor::PressRecord({ 1, head, patch, 145, -12, sheet, 65280 }));
        if (!result.ok() || result.reply != "OK")
            ++failed;
    }
    state.counters["transactions/s"]
        = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["failed"] = static_cast<double>(failed);
}
BENCHMARK(BM_RecordTransaction)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_RecordTransaction)->UseRealTime()->MinTime(2.0)->Threads(4);

// The keep-alive: answered "Error", no store change, still one blink hand-over.
void BM_KeepAlive(benchmark::State &state)
{
    tintor::SteadyPressClock clock;
    tintor::LocalPipeTransport transport(server->name(), clock, 1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(transport.call("REFERESH"));
    state.counters["transactions/s"]
        = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_KeepAlive)->UseRealTime()->MinTime(1.0);

// A call to a pipe nobody serves: what the console pays per record while OPC is down.
void BM_NoServer(benchmark::State &state)
{
    tintor::SteadyPressClock clock;
    tintor::LocalPipeTransport transport(QStringLiteral("tintor-bench-nobody"), clock);
    for (auto _ : state)
        benchmark::DoNotOptimize(transport.call("REFERESH"));
}
BENCHMARK(BM_NoServer)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    BenchServer bench;
    server = &bench;
    return tintor::bench::runBenchmarks(argc, argv);
}
