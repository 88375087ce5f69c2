// The production evaluation of one reading, with the panel, chart, stripe, press and record
// updates it drives, and the memory the histories take over a long run (an eight-hour shift at
// the link's full rate is about seven million readings).
#include "BenchMain.h"
#include "EvaluationBenchRig.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tintor;
using namespace tintor::bench;

namespace
{

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

void BM_AddReading(benchmark::State &state)
{
    auto console = std::make_unique<Console>();
    qint64 n = 0;
    for (int k = 0; k < 256 * 200; ++k) // a history of some length first
        console->evaluation.AddReading(console->reading(n++));
    for (auto _ : state)
        console->evaluation.AddReading(console->reading(n++));
    state.SetItemsProcessed(state.iterations());
    benchmark::DoNotOptimize(console->sinks.completed);
}
BENCHMARK(BM_AddReading)->Unit(benchmark::kMicrosecond);

// Resident memory after a shift's readings spread over four heads of 64 fields.
void BM_ShiftMemory(benchmark::State &state)
{
    const qint64 readings = state.range(0);
    for (auto _ : state) {
        const qint64 before = residentKiB();
        auto console = std::make_unique<Console>();
        for (qint64 n = 0; n < readings; ++n)
            console->evaluation.AddReading(console->reading(n));
        const qint64 after = residentKiB();
        state.counters["resident_MiB"] = static_cast<double>(after) / 1024.0;
        state.counters["growth_MiB"] = static_cast<double>(after - before) / 1024.0;
        state.counters["bytes_per_reading"]
            = static_cast<double>(after - before) * 1024.0 / static_cast<double>(readings);
        state.counters["history_MiB"]
            = static_cast<double>(console->evaluation.historyBytes()) / (1024.0 * 1024.0);
    }
}
BENCHMARK(BM_ShiftMemory)->Arg(7'000'000)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    return tintor::bench::runCoreBenchmarks(argc, argv);
}
