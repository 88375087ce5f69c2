// Per-frame cost of the engine's colour path on one core: decode the 99-character frame, build the
// spectral curve, visual density, display colour and L*a*b*.
#include "Colorimetry.h"

#include "MeasurementFrame.h"
#include "PatchReading.h"

#include <array>
#include <benchmark/benchmark.h>
#include <string_view>
#include <vector>

using namespace tintor;

namespace
{

// Encodes 64 varied frames: heads cycle 0 to 3 and patches 0 to 15, and channels stay below 2400
// by the modulo, e.g. n = 2, k = 3 gives (74 + 1899) % 2400 = 1973. Frames that fail to encode are
// dropped, so fewer than 64 may return.
std::vector<std::array<char, MeasurementFrame::Length>> sampleFrames()
{
    std::vector<std::array<char, MeasurementFrame::Length>> frames;
    for (int n = 0; n < 64; ++n) {
        MeasurementFrame frame;
        frame.head = n % 4;
        frame.repeatCounter = 1000 + n;
        frame.patch = n % 16;
        for (int k = 0; k < MeasurementFrame::ChannelCount; ++k)
            frame.channels[k] = (37 * n + 211 * k * (n % 5 + 1)) % 2400;
        frame.reference = 1500;
        frame.speed = 25;
        std::array<char, MeasurementFrame::Length> text;
        if (EncodeMeasurementFrame(frame, text))
            frames.push_back(text);
    }
    return frames;
}

// Steps through the sample texts so consecutive iterations decode different frames, wrapping from
// the last back to index 0. A failed decode ends the run with an error instead of timing part of
// the path.
void BM_FrameToColour(benchmark::State &state)
{
    const auto frames = sampleFrames();
    std::size_t next = 0;
    for (auto _ : state) {
        const auto &text = frames[next];
        next = (next + 1) % frames.size();
        const auto frame = DecodeMeasurementFrame(std::string_view(text.data(), text.size()));
        if (!frame) {
            state.SkipWithError("frame did not decode");
            break;
        }
        PatchReading reading;
        BuildPatchReading(*frame, frame->patch, reading); // curve, visual density, display colour
        const Lab lab = CurveToLab(reading.curve);
        // Marking the results as used keeps the compiler from dropping work whose output is
        // otherwise ignored.
        benchmark::DoNotOptimize(reading.visualDensity);
        benchmark::DoNotOptimize(reading.displayColour);
        benchmark::DoNotOptimize(lab);
    }
    // One item per iteration, so the reported rate is frames per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameToColour);

void BM_Decode(benchmark::State &state)
{
    const auto frames = sampleFrames();
    std::size_t next = 0;
    for (auto _ : state) {
        const auto &text = frames[next];
        next = (next + 1) % frames.size();
        benchmark::DoNotOptimize(DecodeMeasurementFrame(std::string_view(text.data(), text.size())));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Decode);

// A fixed ramp, point i = 40 i, e.g. point 10 is 400. Passing the curve through DoNotOptimize each
// iteration makes it count as possibly changed, so the conversion cannot be computed once and
// reused.
void BM_CurveToLab(benchmark::State &state)
{
    SpectralCurve curve;
    for (int i = 0; i < SpectralPoints; ++i)
        curve[i] = 40.0 * i;
    for (auto _ : state) {
        benchmark::DoNotOptimize(curve);
        benchmark::DoNotOptimize(CurveToLab(curve));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CurveToLab);

} // namespace

BENCHMARK_MAIN();
