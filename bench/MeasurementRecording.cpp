// Recorded frames per second into a job's measurement table: append, complete and the flush that
// writes them in one transaction. The link delivers at most about 248 frames per second.
#include "BenchMain.h"
#include "MeasurementTable.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace
{

void RecordFrames(benchmark::State &state)
{
    QTemporaryDir dir;
    tintor::MeasurementTable table;
    table.setFolder(dir.path());
    if (!table.OpenMeasurementTable(QStringLiteral("bench"))) {
        state.SkipWithError("table not opened");
        return;
    }
    table.WriteToDiskTimer().stop(); // flushed by hand below
    const int batch = static_cast<int>(state.range(0));
    tintor::MeasurementRecord record;
    record.black = 1234;
    record.ref = 40000;
    record.speed = 25;
    int repeat = 0;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) {
            record.mk = static_cast<int16_t>(i & 3);
            record.bogenNr = repeat++;
            record.feldNr = static_cast<int16_t>(i & 63);
            for (int c = 0; c < tintor::MeasurementRecord::Channels; ++c)
                record.channel[c] = 1000 + c + (i & 255);
            table.AppendMeasurement(record);
            table.CompleteMeasurement(123.4, 120, 0, 1);
        }
        if (!table.flush()) {
            state.SkipWithError("flush failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * batch);
    state.counters["frames/s"]
        = benchmark::Counter(static_cast<double>(state.iterations() * batch), benchmark::Counter::kIsRate);
    table.CloseMeasurementTable();
}

// 1240 records = five seconds of frames at the link's highest rate.
BENCHMARK(RecordFrames)->Arg(1240)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return tintor::bench::runCoreBenchmarks(argc, argv);
}
