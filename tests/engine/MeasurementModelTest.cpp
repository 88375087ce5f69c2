#include "MeasurementModel.h"

#include "MeasurementFrame.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using namespace tintor;

namespace
{

MeasurementFrame frameOf(int head, int patch = 0, int triggerIndex = 0, int repeatCounter = 0)
{
    MeasurementFrame frame;
    frame.head = head;
    frame.patch = patch;
    frame.triggerIndex = triggerIndex;
    frame.repeatCounter = repeatCounter;
    frame.speed = 25;
    return frame;
}

PatchReading readingOf(int head, int repeatCounter)
{
    PatchReading reading;
    reading.head = head;
    reading.patch = 1;
    reading.repeatCounter = repeatCounter;
    return reading;
}

// Records which consumer got each reading.
struct Recorder final : InkControl, DistanceDisplay {
    // One consumer per mode, each writing its own call.
    struct Consumer final : ReadingConsumer {
        Consumer(Recorder &recorder, ConsumerMode mode) : recorder(recorder), mode(mode) { }
        bool takeReading(const PatchReading &r) override
        {
            switch (mode) {
            case ConsumerMode::StripScanActive:
                recorder.calls.push_back("strip " + std::to_string(r.head) + "/" + std::to_string(r.patch));
                return true;
            case ConsumerMode::RecipeMeasuring:
                recorder.calls.push_back("recipe");
                return recorder.recipePicks;
            case ConsumerMode::Measuring:
                recorder.calls.push_back("AddReading " + std::to_string(r.head));
                return true;
            case ConsumerMode::FullScanActive:
                recorder.calls.push_back("scan");
                return true;
            case ConsumerMode::SimulationFill:
                recorder.calls.push_back("replay " + std::to_string(r.repeatCounter));
                return true;
            }
            return true;
        }
        Recorder &recorder;
        ConsumerMode mode;
    };

    std::vector<std::string> calls;
    std::vector<double> distances;
    bool recipePicks = true;
    std::vector<Consumer> consumers;

    void InkControlTick(int head, int repeat) override
    {
        calls.push_back("ink " + std::to_string(head) + "/" + std::to_string(repeat));
    }
    void showDistance(double distance, DistanceUnit) override { distances.push_back(distance); }

    void attach(MeasurementModel &model)
    {
        consumers.clear();
        consumers.reserve(ConsumerModeCount);
        for (ConsumerMode mode : { ConsumerMode::StripScanActive, ConsumerMode::RecipeMeasuring,
                 ConsumerMode::Measuring, ConsumerMode::FullScanActive, ConsumerMode::SimulationFill }) {
            consumers.emplace_back(*this, mode);
            model.setConsumer(mode, &consumers.back());
        }
        model.setInkControl(this);
        model.setDistanceDisplay(this);
    }
};

} // namespace

TEST(MeasurementModel, LaggingHeadsAndCatchUp)
{
    MeasurementModel model;
    model.headCount = 2;
    const std::uint8_t expectedMask[] = { 0, 0, 0, 0b10, 0b10 };
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(model.BeginFrame(frameOf(0)));
        EXPECT_EQ(model.heads[0].repeatCount, i + 1);
        EXPECT_EQ(model.counters.laggingHeads, expectedMask[i]) << "frame " << i + 1;
    }
    EXPECT_EQ(model.heads[1].repeatCount, 0);

    // The silent head's first frame jumps to the common count; nobody lags any more.
    ASSERT_TRUE(model.BeginFrame(frameOf(1)));
    EXPECT_EQ(model.heads[1].repeatCount, 5);
    EXPECT_EQ(model.counters.laggingHeads, 0);
    EXPECT_EQ(model.counters.highestRepeatCount, 5);

    // Unconfigured positions never appear in the mask, but their counts still lead.
    model.heads[3].repeatCount = 20;
    ASSERT_TRUE(model.BeginFrame(frameOf(0)));
    EXPECT_EQ(model.heads[0].repeatCount, 20);
    EXPECT_EQ(model.counters.laggingHeads, 0b10);
}

TEST(MeasurementModel, RepeatsToDistanceInMetresAndFeet)
{
    MeasurementModel model;
    model.counters.repeatLength = 5000; // 500 mm
    EXPECT_DOUBLE_EQ(model.RepeatsToDistance(2000), 1000.0);
    model.unit = DistanceUnit::Foot;
    EXPECT_NEAR(model.RepeatsToDistance(2000), 3280.84, 1e-9);
    // The highest count never decreases.
    EXPECT_NEAR(model.RepeatsToDistance(10), 3280.84, 1e-9);
    EXPECT_EQ(model.counters.highestRepeatCount, 2000);
    // Counts beyond 32-bit products stay exact enough.
    model.unit = DistanceUnit::Metre;
    model.counters.repeatLength = 20000;
    EXPECT_DOUBLE_EQ(model.RepeatsToDistance(2000000), 4000000.0);
}

TEST(MeasurementModel, DistanceLabelText)
{
    EXPECT_EQ(
        FormatDistance(3280.84, DistanceUnit::Foot, QLocale(QLocale::English)), QStringLiteral("3,280.8 ft"));
    EXPECT_EQ(
        FormatDistance(1000.0, DistanceUnit::Metre, QLocale(QLocale::German)), QStringLiteral("1.000,0 m"));
    EXPECT_EQ(FormatDistance(0.04, DistanceUnit::Metre, QLocale(QLocale::English)), QStringLiteral("0.0 m"));
}

TEST(MeasurementModel, TriggerOffsetCountsAcrossTheStrip)
{
    MeasurementModel model;
    for (int n = 1; n <= 4; ++n) {
        TriggerDef trigger;
        trigger.triggerNo = static_cast<std::int16_t>(n);
        trigger.patchCount = 4 * n; // 4, 8, 12, 16
        ASSERT_TRUE(model.tables.addTrigger(trigger));
    }
    TStrip strip;
    strip.stripNo = 1;
    strip.triggerNo = { 2, 1, 4, 0, 0 };
    ASSERT_TRUE(model.tables.addStrip(strip));
    model.heads[2].armedStrip = 1;

    struct Case {
        int triggerIndex, patch;
        std::optional<int> expected;
    };
    const Case cases[] = {
        { 0, 5, 5 },
        { 1, 5, 13 },
        { 3, 5, 5 + 8 + 4 + 16 },
        { 4, 0, std::nullopt }, // fourth trigger is unused
        { 7, 3, 3 }, // not a trigger index: no offset
        // Only the 64 slots of a head can be placed.
        { 0, 63, 63 },
        { 0, 64, std::nullopt },
        { 1, 55, 63 },
        { 1, 56, std::nullopt },
        { 0, -1, std::nullopt },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(model.BeginFrame(frameOf(2, c.patch, c.triggerIndex)), c.expected) << c.triggerIndex;
        EXPECT_EQ(model.heads[2].lastPatch, c.patch); // stored before the offset
    }
    // A trigger row claiming more patches than a strip holds gives no offset.
    TriggerDef huge;
    huge.triggerNo = 5;
    huge.patchCount = 1 << 30; // four of them would wrap a 32-bit sum to 0
    ASSERT_TRUE(model.tables.addTrigger(huge));
    strip.stripNo = 2;
    strip.triggerNo = { 5, 5, 5, 5, 1 };
    ASSERT_TRUE(model.tables.addStrip(strip));
    model.heads[2].armedStrip = 2;
    EXPECT_FALSE(model.BeginFrame(frameOf(2, 0, 4)));

    model.heads[2].armedStrip = 0; // never armed: a frame of a later trigger cannot be placed
    EXPECT_FALSE(model.BeginFrame(frameOf(2, 1, 1)));
    EXPECT_TRUE(model.BeginFrame(frameOf(2, 1, 0)));
}

TEST(MeasurementModel, ConsumerChoiceFollowsTheModeOrder)
{
    struct Case {
        ConsumerModes modes;
        std::vector<std::string> calls;
        int unconsumedAfter;
    };
    const Case cases[] = {
        { { true, true, true, true, true }, { "strip 3/1" }, 0 },
        { { false, true, true, true, true }, { "recipe" }, 0 },
        { { false, false, true, true, true }, { "AddReading 3", "ink 3/42" }, 0 },
        { { false, false, false, true, true }, { "scan" }, 0 },
        { { false, false, false, false, true }, { "replay 42" }, 0 },
        { {}, {}, 8 },
    };
    for (const Case &c : cases) {
        MeasurementModel model;
        Recorder recorder;
        recorder.attach(model);
        model.pressConnected = true;
        model.counters.unconsumedFrames = 7;
        model.modes = c.modes;
        model.HandOver(readingOf(3, 42));
        EXPECT_EQ(recorder.calls, c.calls);
        EXPECT_EQ(model.counters.unconsumedFrames, c.unconsumedAfter);
    }
}

TEST(MeasurementModel, UnconsumedFramesAndTheRecipeScan)
{
    MeasurementModel model;
    Recorder recorder;
    recorder.attach(model);
    for (int i = 0; i < 11; ++i)
        model.HandOver(readingOf(1, i));
    EXPECT_EQ(model.counters.unconsumedFrames, 11);
    EXPECT_TRUE(recorder.calls.empty());

    // A reference scan that picks nothing neither resets nor counts.
    model.modes.RecipeMeasuring = true;
    recorder.recipePicks = false;
    model.HandOver(readingOf(1, 12));
    EXPECT_EQ(model.counters.unconsumedFrames, 11);
    recorder.recipePicks = true;
    model.HandOver(readingOf(1, 13));
    EXPECT_EQ(model.counters.unconsumedFrames, 0);

    // The press call needs the press connected and more than densities.
    model.modes = {};
    model.modes.Measuring = true;
    for (const auto &[connected, densitiesOnly, called] :
        { std::tuple { false, false, false }, { true, true, false }, { true, false, true } }) {
        recorder.calls.clear();
        model.pressConnected = connected;
        model.densitiesOnly = densitiesOnly;
        model.HandOver(readingOf(4, 9));
        EXPECT_EQ(recorder.calls.size(), called ? 2u : 1u);
    }
}

TEST(MeasurementModel, WebPositionBaseAndRestartMark)
{
    MeasurementModel model;
    Recorder recorder;
    recorder.attach(model);
    model.counters.repeatLength = 10000; // 1 m per repeat
    model.modes.Measuring = true;

    model.HandOver(readingOf(1, 100));
    EXPECT_EQ(model.counters.webPosition, 100);
    model.HandOver(readingOf(1, 150));
    EXPECT_EQ(model.counters.webPosition, 150);

    // Counting restarts: the head counter is added once and becomes the new base.
    model.restartMark = true;
    model.HandOver(readingOf(1, 10));
    EXPECT_FALSE(model.restartMark);
    EXPECT_EQ(model.counters.webPosition, 160);
    EXPECT_EQ(model.counters.webPositionBase, 160);
    model.HandOver(readingOf(1, 11));
    EXPECT_EQ(model.counters.webPosition, 171);
    EXPECT_EQ(recorder.distances, (std::vector<double> { 100, 150, 160, 171 }));

    // A head on the full-width trigger moves the web position but shows no distance.
    model.heads[1].assignedStrip = FullWidthStrip;
    model.HandOver(readingOf(2, 12));
    EXPECT_EQ(model.counters.webPosition, 172);
    EXPECT_EQ(recorder.distances.size(), 4u);

    // Replaying a recorded table: the web position is the recorded counter.
    model.simulationTableOpen = true;
    model.HandOver(readingOf(2, 5));
    EXPECT_EQ(model.counters.webPosition, 5);
    EXPECT_EQ(recorder.distances.back(), 171); // the highest count never decreases

    model.resetWebPosition();
    EXPECT_EQ(model.counters.webPosition, 0);
    EXPECT_EQ(model.counters.webPositionBase, 0);
}

TEST(MeasurementModel, CountersStopAtTheEndOfTheirRange)
{
    constexpr int Max = std::numeric_limits<int>::max();
    MeasurementModel model;
    model.headCount = 2;
    model.heads[0].repeatCount = Max;
    ASSERT_TRUE(model.BeginFrame(frameOf(0)));
    EXPECT_EQ(model.heads[0].repeatCount, Max);
    EXPECT_EQ(model.counters.laggingHeads, 0b10);

    // Restarts keep adding the heads' counters to the web position.
    model.modes.Measuring = true;
    for (int restart = 0; restart < 30; ++restart) {
        model.restartMark = true;
        model.HandOver(readingOf(1, 99999999));
    }
    EXPECT_EQ(model.counters.webPosition, Max);
    model.HandOver(readingOf(1, 99999999));
    EXPECT_EQ(model.counters.webPosition, Max);
}

// Every frame advances its head's synchronised repeat count, but the distance shown is that of the
// web position: it grows once per print repeat, whatever the number of patches per repeat.
TEST(MeasurementModel, DistanceGrowsPerRepeatNotPerFrame)
{
    MeasurementModel model;
    Recorder recorder;
    recorder.attach(model);
    model.headCount = 2;
    model.counters.repeatLength = 10000; // 1 m per repeat
    model.modes.Measuring = true;
    for (int repeat = 1; repeat <= 3; ++repeat)
        for (int head = 0; head < 2; ++head)
            for (int patch = 0; patch < 64; ++patch) {
                ASSERT_TRUE(model.BeginFrame(frameOf(head, patch, 0, repeat)));
                model.HandOver(readingOf(head + 1, repeat));
            }
    EXPECT_EQ(recorder.distances, (std::vector<double> { 1, 2, 3 }));
    EXPECT_EQ(model.counters.webPosition, 3);

    // A changed repeat length or unit is shown at the next reading.
    model.unit = DistanceUnit::Foot;
    model.HandOver(readingOf(1, 3));
    ASSERT_EQ(recorder.distances.size(), 4u);
    EXPECT_NEAR(recorder.distances.back(), 3 * 3.28084, 1e-9);
}

TEST(MeasurementModel, ModeWithoutConsumerDropsItsReadings)
{
    MeasurementModel model;
    model.modes.FullScanActive = true;
    model.counters.unconsumedFrames = 3;
    model.HandOver(readingOf(1, 1));
    EXPECT_EQ(model.counters.unconsumedFrames, 0);
    EXPECT_EQ(model.consumer(ConsumerMode::FullScanActive), nullptr);
}
