// Throughput of the stages from the link's bytes to the readings on a recorded head stream, in
// bytes per second: line assembler, line dispatcher (frames cut once), frame processing, consumer.
// The link delivers at most about 25 000 bytes per second.
#include "HeadProtocol.h"

#include "BenchMain.h"
#include "FrameInput.h"
#include "FrameProcessor.h"
#include "HeadClock.h"
#include "HeadLink.h"
#include "HeadPortApi.h"
#include "MeasurementFrame.h"
#include "MeasurementModel.h"
#include "PatchReading.h"
#include "ReadingConsumer.h"
#include "ServiceStatusBar.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>
#include <vector>

namespace
{

using namespace tintor;

class StillClock final : public HeadClock
{
public:
    uint32_t tick() override { return 5000; }
    void wait(int) override { }
    QDateTime now() override { return QDateTime(QDate(2026, 12, 13), QTime(1, 0)); }
};

// Takes the cut frames without colorimetry: the protocol's own share of the work.
class CountingFrames final : public FrameInput
{
public:
    bool frameReceived(const FrameCut &cut, std::string_view, bool) override
    {
        if (!cut.frame)
            return false;
        checksum += cut.frame->channels[4];
        return true;
    }
    long long checksum = 0;
};

// The production consumer's place: sums what it is given.
class SummingConsumer final : public ReadingConsumer
{
public:
    bool takeReading(const PatchReading &reading) override
    {
        consumed += reading.visualDensity;
        return true;
    }
    long long consumed = 0;
};

// Four heads of 24 patches each at 2.5 m/s, as the emulator sends them, cut into reads of the
// size a 180 ms poll finds at full line rate.
std::vector<std::vector<uint8_t>> recordedStream()
{
    std::mt19937 random(3);
    std::normal_distribution<double> noise(0, 4);
    std::string stream;
    char line[160];
    for (int repeat = 1; repeat <= 200; ++repeat)
        for (int head = 0; head < 4; ++head)
            for (int patch = 0; patch < 24; ++patch) {
                int n = std::snprintf(line, sizeof line, "T%d %8d %2d", head, repeat, patch);
                for (int k = 0; k < 15; ++k)
                    n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), " %4d",
                        k < 9 ? 300 + 40 * k + static_cast<int>(noise(random)) : 0);
                n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), " %5d %3d\r\n", 4000, 25);
                stream.append(line, static_cast<size_t>(n));
            }
    std::vector<std::vector<uint8_t>> reads;
    const size_t readSize = 4500;
    for (size_t at = 0; at < stream.size(); at += readSize) {
        const size_t n = std::min(readSize, stream.size() - at);
        reads.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at),
            stream.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    return reads;
}

template <bool Colorimetry> void AssembleAndDispatch(benchmark::State &state)
{
    StillClock clock;
    HeadPortApi api;
    ServiceStatusBar status;
    MeasurementModel model;
    model.headCount = 4;
    model.modes.Measuring = true;
    model.counters.repeatLength = 6000;
    SummingConsumer consumer;
    model.setConsumer(ConsumerMode::Measuring, &consumer);
    HeadLink link(api, clock, status);
    CountingFrames counting;
    FrameProcessor production(model);
    FrameInput &frames = Colorimetry ? static_cast<FrameInput &>(production) : counting;
    HeadProtocol protocol(link, status, model, frames);
    const auto reads = recordedStream();
    size_t bytes = 0;
    for (auto _ : state)
        for (const auto &read : reads) {
            protocol.ProcessReceivedBytes(read.data(), read.size());
            bytes += read.size();
        }
    benchmark::DoNotOptimize(counting.checksum);
    benchmark::DoNotOptimize(consumer.consumed);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

// Assembler, dispatcher, frame cutting and the head panes.
BENCHMARK_TEMPLATE(AssembleAndDispatch, false)->Name("AssembleAndDispatch")->Unit(benchmark::kMillisecond);
// Bytes in, readings out: the same with the frame processing (repeat synchronisation, spectral
// curve, visual density, colour) and the hand-over to the production consumer.
BENCHMARK_TEMPLATE(AssembleAndDispatch, true)
    ->Name("AssembleDispatchAndProcess")
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return tintor::bench::runCoreBenchmarks(argc, argv);
}
