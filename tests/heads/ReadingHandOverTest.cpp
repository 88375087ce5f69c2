// Frames received from the heads become readings, each handed to exactly one consumer.
#include "FrameProcessor.h"
#include "HeadLink.h"
#include "HeadProtocol.h"
#include "HeadTestSupport.h"
#include "MeasurementFrame.h"
#include "MeasurementModel.h"
#include "PatchReading.h"
#include "ServiceStatusBar.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace tintor;

namespace
{

// Runs the protocol stack's receive path with a recording consumer registered for each of five
// modes, so a test sees which consumer took each frame and in what order.
struct HandOverFixture : ::testing::Test, tintor::test::ProtocolStack {
    HandOverFixture()
    {
        model.headCount = 2;
        // No mode is switched on here; each test sets model.modes itself, and until then a
        // processed frame has no consumer.
        model.setConsumer(ConsumerMode::StripScanActive, &strip);
        model.setConsumer(ConsumerMode::RecipeMeasuring, &recipe);
        model.setConsumer(ConsumerMode::Measuring, &production);
        model.setConsumer(ConsumerMode::FullScanActive, &scan);
        model.setConsumer(ConsumerMode::SimulationFill, &replay);
    }

    // One consumer per mode, each naming itself.
    struct Consumer final : ReadingConsumer {
        Consumer(HandOverFixture &fixture, const char *name)
            : fixture(fixture)
            , name(name)
        {
        }
        bool takeReading(const PatchReading &reading) override
        {
            fixture.take(name, reading);
            return true;
        }
        HandOverFixture &fixture;
        const char *name;
    };

    // consumers and readings grow in step, so readings[i] belongs to the consumer named at
    // consumers[i].
    void take(const char *consumer, const PatchReading &reading)
    {
        consumers.push_back(consumer);
        readings.push_back(reading);
    }

    // Sends one frame over the link's receive path; returns the frame as the heads wrote it.
    MeasurementFrame send(int head, int repeat, int patch, int speed = 30, int firstChannel = 300)
    {
        MeasurementFrame frame;
        frame.head = head;
        frame.repeatCounter = repeat;
        frame.patch = patch;
        for (int k = 0; k < MeasurementFrame::ChannelCount; ++k)
            frame.channels[k] = firstChannel + 97 * ((k * 5) % 9);
        frame.reference = 1000;
        frame.speed = speed;
        std::array<char, MeasurementFrame::Length> text {};
        EXPECT_TRUE(EncodeMeasurementFrame(frame, text));
        // Appends CRLF after the fixed-length text so the protocol sees a complete line.
        receive(QByteArray(text.data(), MeasurementFrame::Length) + "\r\n");
        return frame;
    }

    void receive(const QByteArray &bytes)
    {
        protocol.ProcessReceivedBytes(
            reinterpret_cast<const uint8_t *>(bytes.constData()), static_cast<size_t>(bytes.size()));
    }

    Consumer strip { *this, "strip" }, recipe { *this, "recipe" }, production { *this, "production" },
        scan { *this, "scan" }, replay { *this, "replay" };
    std::vector<std::string> consumers;
    std::vector<PatchReading> readings;
};

} // namespace

TEST_F(HandOverFixture, EveryFrameReachesExactlyOneConsumerWithItsColours)
{
    struct Case {
        ConsumerModes modes;
        const char *consumer;
    };
    // Each row switches off one more mode, and the expected consumer is the first mode still on,
    // in the order strip, recipe, production, scan, replay.
    const Case cases[] = {
        { { true, true, true, true, true }, "strip" },
        { { false, true, true, true, true }, "recipe" },
        { { false, false, true, true, true }, "production" },
        { { false, false, false, true, true }, "scan" },
        { { false, false, false, false, true }, "replay" },
    };
    for (const Case &c : cases) {
        consumers.clear();
        readings.clear();
        model.modes = c.modes;
        std::vector<MeasurementFrame> sent;
        for (int i = 0; i < 6; ++i)
            sent.push_back(send(i % 2, 100 + i, i, 30, 150 * i));
        ASSERT_EQ(consumers, std::vector<std::string>(6, c.consumer));
        if (std::string(c.consumer) == "strip")
            continue; // the strip scan receives head and patch only
        for (std::size_t i = 0; i < sent.size(); ++i) {
            PatchReading expected;
            // The expected reading is built from the same frame, so the comparison checks the
            // hand-over rather than the colour computation.
            ASSERT_TRUE(BuildPatchReading(sent[i], sent[i].patch, expected));
            const PatchReading &got = readings[i];
            // Readings number heads and patches from 1, while frames number them from 0.
            EXPECT_EQ(got.head, sent[i].head + 1);
            EXPECT_EQ(got.patch, sent[i].patch + 1);
            EXPECT_EQ(got.repeatCounter, sent[i].repeatCounter);
            EXPECT_EQ(got.curve, expected.curve);
            EXPECT_EQ(got.axis, expected.axis);
            EXPECT_EQ(got.visualDensity, expected.visualDensity);
            EXPECT_EQ(got.displayColour, expected.displayColour);
        }
    }
    // Every frame in every case had a consumer, so none is counted as unconsumed.
    EXPECT_EQ(model.counters.unconsumedFrames, 0);
}

TEST_F(HandOverFixture, OnlyProcessedFramesCountAsUnconsumed)
{
    send(0, 1, 0); // processed, no consumer
    send(0, 2, 1, 1); // speed 1: shown, not processed
    send(0, 3, 1, 0); // speed 0: debug pane only
    send(1, 4, 64); // beyond the 64 slots: cannot be placed
    receive(QByteArray("T0 garbage\r\n"));
    send(1, 5, 2); // processed
    // Of the six inputs only the first and the last count: the two slow frames, the out-of-range
    // patch and the undecodable line are not processed.
    EXPECT_TRUE(consumers.empty());
    EXPECT_EQ(model.counters.unconsumedFrames, 2);

    model.modes.Measuring = true;
    send(0, 6, 3);
    // A consumed frame resets the count, so it is not a running total.
    EXPECT_EQ(model.counters.unconsumedFrames, 0);
    EXPECT_EQ(consumers, std::vector<std::string> { "production" });
}

TEST_F(HandOverFixture, RepeatSynchronisationRunsForEveryProcessedFrame)
{
    model.modes.Measuring = true;
    for (int i = 1; i <= 5; ++i)
        send(0, i, 0);
    EXPECT_EQ(model.heads[0].repeatCount, 5);
    EXPECT_EQ(model.counters.laggingHeads, 0b10); // head 2 is silent
    send(1, 1, 0);
    // Head 2's single frame with repeat 1 takes the leading head's count of 5, and its lagging bit
    // clears.
    EXPECT_EQ(model.heads[1].repeatCount, 5);
    EXPECT_EQ(model.counters.laggingHeads, 0);
    EXPECT_EQ(model.heads[1].lastPatch, 0);
    // Five frames from head 1 and one from head 2 all reach the production consumer.
    EXPECT_EQ(consumers.size(), 6u);
}
