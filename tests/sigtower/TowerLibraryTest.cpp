// The device table's rules on towers of the test's own making: report lengths, short replies,
// failed reads and the siren's pause.
#include "TowerLibrary.h"

#include "LevelTable.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace sigtower;

namespace
{

// What the towers saw, in order: "write <hex>" and "wait <ms>".
using Events = std::vector<std::string>;

// A tower port for tests. It logs each write into the shared Events as "write" followed by decimal
// bytes, and answers reads from its replies queue in order. The report lengths are fixed when it
// is built.
class ScriptedPort final : public TowerPort
{
public:
    ScriptedPort(Events &events, int inputLength, int outputLength)
        : events_(events)
        , inputLength_(inputLength)
        , outputLength_(outputLength)
    {
    }
    int inputReportLength() const override { return inputLength_; }
    int outputReportLength() const override { return outputLength_; }
    bool write(const uint8_t *report, size_t length) override
    {
        std::string line = "write";
        for (size_t k = 0; k < length; ++k)
            line += ' ' + std::to_string(report[k]);
        events_.push_back(line);
        return true;
    }
    int read(uint8_t *report, size_t capacity, int) override
    {
        // A failed read is checked before the queue, so failReads wins even when replies are
        // queued. The timeout argument is ignored.
        if (failReads)
            return -1;
        if (replies.empty())
            return 0;
        const std::vector<uint8_t> reply = replies.front();
        replies.pop_front();
        // A reply longer than the capacity is cut, and the return value is the number of bytes
        // copied.
        const size_t length = std::min(capacity, reply.size());
        std::copy_n(reply.begin(), length, report);
        return static_cast<int>(length);
    }
    void closeWrite() override { }

    std::deque<std::vector<uint8_t>> replies;
    // Public, so a test can start failing reads after the tower was found.
    bool failReads = false;

private:
    Events &events_;
    int inputLength_;
    int outputLength_;
};

// Each findTowers call builds exactly one new ScriptedPort and queues probeReply as the answer to
// the discovery probe. Through the reference it also stores a raw pointer to the port in the
// test's port variable. The library owns the port, and the pointer is overwritten by the next
// search.
class ScriptedTransport final : public TowerTransport
{
public:
    ScriptedTransport(Events &events, ScriptedPort *&port, int inputLength, int outputLength,
        std::vector<uint8_t> probeReply)
        : events_(events)
        , port_(port)
        , inputLength_(inputLength)
        , outputLength_(outputLength)
        , probeReply_(std::move(probeReply))
    {
    }
    std::vector<std::unique_ptr<TowerPort>> findTowers(int) override
    {
        auto port = std::make_unique<ScriptedPort>(events_, inputLength_, outputLength_);
        port->replies.push_back(probeReply_);
        port_ = port.get();
        std::vector<std::unique_ptr<TowerPort>> ports;
        ports.push_back(std::move(port));
        return ports;
    }
    std::vector<std::string> leftOut() const override { return {}; }
    // Pauses are logged instead of slept, so they appear among the writes in order.
    void wait(int milliseconds) override { events_.push_back("wait " + std::to_string(milliseconds)); }

private:
    Events &events_;
    ScriptedPort *&port_;
    int inputLength_;
    int outputLength_;
    std::vector<uint8_t> probeReply_;
};

class TowerLibraryTest : public ::testing::Test
{
protected:
    // Asserts that the one scripted tower is found, then clears events so the probe and switch-on
    // writes stay out of later expectations. The default probe reply is {0, '1'}.
    void plugIn(int inputLength, int outputLength, std::vector<uint8_t> probeReply = { 0, '1' })
    {
        ASSERT_EQ(library.SetUsbDevice(std::make_unique<ScriptedTransport>(
                      events, port, inputLength, outputLength, std::move(probeReply))),
            1);
        events.clear();
    }

    Events events;
    ScriptedPort *port = nullptr;
    // Members are destroyed in reverse order, so the library and the ports it owns, which refer to
    // events, go before events.
    TowerLibrary library;
};

TEST_F(TowerLibraryTest, TheSirenPausesThreeHundredMillisecondsBetweenItsReports)
{
    plugIn(9, 9);
    ASSERT_EQ(library.InitIOStatus(1, { '$', 0, 0, 1, 1 }), result::Done);
    EXPECT_EQ(library.ActiveExternalSiren(1, 0x07), result::Ok);
    // 78 is 'N'. With the siren at position 1, flags 0x07 drive positions 1 to 3 at 255. The
    // all-dark report comes first, and the 300 ms wait sits between the two.
    EXPECT_EQ(events, (Events { "write 0 78 0 0 0 0 0 0 0", "wait 300", "write 0 78 255 255 255 0 0 0 0" }));
}

TEST_F(TowerLibraryTest, ReportsArePaddedToTheTowersOutputLength)
{
    plugIn(9, 12);
    ASSERT_EQ(library.InitIOStatus(1, { 1, 1, 1, 1, 1 }), result::Done);
    EXPECT_EQ(library.SetIOStatus(1, 0x01), result::Ok);
    // With an output length of 12, the nine-byte 'N' command is padded with zeros to 12 bytes.
    EXPECT_EQ(events, (Events { "write 0 78 100 0 0 0 0 0 0 0 0 0" }));
}

TEST_F(TowerLibraryTest, ACommandLongerThanTheReportIsNotSent)
{
    plugIn(9, 4);
    ASSERT_EQ(library.InitIOStatus(1, { 1, 1, 1, 1, 1 }), result::Done);
    // An output length of 4 is shorter than the nine-byte command, so the call returns Done and
    // writes nothing.
    EXPECT_EQ(library.SetIOStatus(1, 0x01), result::Done);
    EXPECT_TRUE(events.empty());
}

TEST_F(TowerLibraryTest, ADescriptorWithoutReportsLeavesTheTowerOut)
{
    struct Case {
        int input;
        int output;
        const char *reason;
    };
    // Any input or output length below 2 leaves the tower out, with a reason that states both
    // lengths. The tower is then neither probed nor switched on, and device 1 answers NoDevice.
    const Case cases[] = {
        { 0, 0,
            "tower 1 of the search: report descriptor gives no usable report (input 0 bytes, output 0 "
            "bytes)" },
        { 9, 1,
            "tower 1 of the search: report descriptor gives no usable report (input 9 bytes, output 1 "
            "bytes)" },
        { 1, 9,
            "tower 1 of the search: report descriptor gives no usable report (input 1 bytes, output 9 "
            "bytes)" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(library.SetUsbDevice(std::make_unique<ScriptedTransport>(
                      events, port, c.input, c.output, std::vector<uint8_t> { 0, '1' })),
            0);
        EXPECT_EQ(library.leftOut(), (std::vector<std::string> { c.reason }));
        EXPECT_TRUE(events.empty()); // neither probed nor switched on
        EXPECT_EQ(library.SetIOStatus(1, 1), result::NoDevice);
    }
}

TEST_F(TowerLibraryTest, ATwentyByteBufferHoldsATwentyByteReport)
{
    plugIn(20, 9);
    std::vector<uint8_t> reply(20);
    for (size_t k = 0; k < reply.size(); ++k)
        reply[k] = static_cast<uint8_t>(k);
    port->replies.push_back(reply);
    std::array<uint8_t, 24> buffer;
    buffer.fill(0xEE);
    // An input length of 20 is the report id plus 19 bytes, all of them copied: index 0 gets 1 and
    // index 18 gets 19, while index 19 is untouched.
    EXPECT_EQ(library.UsbGetData(1, buffer.data(), 20), result::Ok);
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[18], 19);
    EXPECT_EQ(buffer[19], 0xEE);

    // A report of 22 bytes (21 after its id) does not fit: nothing is written.
    plugIn(22, 9);
    reply.resize(22);
    port->replies.push_back(reply);
    buffer.fill(0xEE);
    EXPECT_EQ(library.UsbGetData(1, buffer.data(), 20), result::Done);
    EXPECT_EQ(buffer[0], 0xEE);
}

TEST_F(TowerLibraryTest, AShortReplyReadsAsZeros)
{
    plugIn(20, 9);
    // Only two data bytes arrive: a is 0x41, b is 0x42, and c, made from bytes that never came, is
    // 0.
    port->replies.push_back({ 0, 0x41, 0x42 });
    int a = -1, b = -1, c = -1;
    EXPECT_EQ(library.GetDeviceSerial(1, &a, &b, &c), result::Ok);
    EXPECT_EQ(a, 0x41);
    EXPECT_EQ(b, 0x42);
    EXPECT_EQ(c, 0);

    // A tower whose input report has a single data byte.
    plugIn(2, 9);
    port->replies.push_back({ 0, 0x01 });
    int mask = -1;
    // With a single data byte in the input report, the test expects mask 0.
    EXPECT_EQ(library.GetIOStatus(1, &mask), result::Ok);
    EXPECT_EQ(mask, 0);
}

TEST_F(TowerLibraryTest, FirmwareBytesAreSigned)
{
    plugIn(9, 9);
    port->replies.push_back({ 0, 0xFF, 0x80, 0x7F });
    int major = 0, minor = 0, release = 0;
    // Each byte is read as a signed 8-bit value: 0xFF gives -1, 0x80 gives -128, 0x7F gives 127.
    EXPECT_EQ(library.GetFirmwareVersion(1, &major, &minor, &release), result::Ok);
    EXPECT_EQ(major, -1);
    EXPECT_EQ(minor, -128);
    EXPECT_EQ(release, 127);
}

TEST_F(TowerLibraryTest, NoReplyGivesZeroAndAFailedReadGives100)
{
    plugIn(9, 9);
    int mask = -1;
    // With nothing queued, read returns 0: the call gives Done and sets mask to 0.
    EXPECT_EQ(library.GetIOStatus(1, &mask), result::Done);
    EXPECT_EQ(mask, 0);
    port->failReads = true;
    // A read returning -1 gives NoDevice, yet the next write still reaches the tower.
    EXPECT_EQ(library.GetIOStatus(1, &mask), result::NoDevice);
    // A failed read does not disconnect the tower; only a failed write does.
    EXPECT_EQ(library.SetIOStatus(1, 0), result::Ok);
}

TEST_F(TowerLibraryTest, TheProbeReplyChoosesTheVariant)
{
    // Byte 1 of the probe reply picks the variant: '0' gives 1, 0x2F gives 2. An absent device
    // gives 0.
    plugIn(9, 9, { 0, '0' });
    EXPECT_EQ(library.variant(1), 1);
    plugIn(9, 9, { 0, 0x2F });
    EXPECT_EQ(library.variant(1), 2);
    EXPECT_EQ(library.variant(2), 0);
}

// A tower that answers each query on the poll after the first, as a real one takes a moment, and
// notes when a second call reaches it while one is inside.
class OverlapProbePort final : public TowerPort
{
public:
    explicit OverlapProbePort(std::atomic<int> &overlaps)
        : overlaps_(overlaps)
    {
    }
    int inputReportLength() const override { return 9; }
    int outputReportLength() const override { return 9; }
    // Only 'K', 'v' and 'Q' are answered. The reply echoes the command letter in byte 1, so a
    // caller can tell whose reply it got. For 'Q' the fill also overwrites byte 1, so all eight
    // data bytes are 1 and the mask reads 0x1F.
    bool write(const uint8_t *report, size_t) override
    {
        const Inside inside(*this);
        if (report[1] != 'K' && report[1] != 'v' && report[1] != 'Q')
            return true; // switching is not answered
        std::vector<uint8_t> reply(9, 0);
        reply[1] = report[1];
        if (report[1] == 'Q')
            std::fill(reply.begin() + 1, reply.end(), 1);
        const std::lock_guard lock(mutex_);
        pending_.push_back(reply);
        notReady_ = true;
        return true;
    }
    int read(uint8_t *report, size_t capacity, int) override
    {
        const Inside inside(*this);
        const std::lock_guard lock(mutex_);
        // The first poll after a write clears notReady_ and returns 0, and the next poll delivers
        // the reply. The return is always 9, even when the capacity is smaller.
        if (pending_.empty() || std::exchange(notReady_, false))
            return 0;
        const std::vector<uint8_t> reply = pending_.front();
        pending_.pop_front();
        std::copy_n(reply.begin(), std::min(capacity, reply.size()), report);
        return 9;
    }
    void closeWrite() override { }

private:
    // Counts the calls inside write or read. Finding the count above zero on entry means two calls
    // reached the port at once. The yield widens the window for that to happen.
    struct Inside {
        explicit Inside(OverlapProbePort &port)
            : port_(port)
        {
            if (port_.inside_++ > 0)
                ++port_.overlaps_;
            std::this_thread::yield();
        }
        ~Inside() { --port_.inside_; }
        OverlapProbePort &port_;
    };

    std::atomic<int> &overlaps_;
    std::atomic<int> inside_ { 0 };
    // Guards only pending_ and notReady_ and is taken after the Inside check, so it does not
    // serialise calls itself. Any overlap counted is one the library let through.
    std::mutex mutex_;
    std::deque<std::vector<uint8_t>> pending_;
    bool notReady_ = false;
};

class OverlapProbeTransport final : public TowerTransport
{
public:
    explicit OverlapProbeTransport(std::atomic<int> &overlaps)
        : overlaps_(overlaps)
    {
    }
    std::vector<std::unique_ptr<TowerPort>> findTowers(int) override
    {
        std::vector<std::unique_ptr<TowerPort>> ports;
        ports.push_back(std::make_unique<OverlapProbePort>(overlaps_));
        return ports;
    }
    std::vector<std::string> leftOut() const override { return {}; }
    // A yield instead of a sleep keeps the siren's pause from slowing the rounds.
    void wait(int) override { std::this_thread::yield(); }

private:
    std::atomic<int> &overlaps_;
};

TEST(TowerLibraryThreads, ACallWaitsForTheOneInsideAndGetsItsOwnReply)
{
    std::atomic<int> overlaps { 0 };
    TowerLibrary library;
    ASSERT_EQ(library.SetUsbDevice(std::make_unique<OverlapProbeTransport>(overlaps)), 1);
    // A siren at position 1 lets ActiveExternalSiren succeed in the fourth thread. Overlaps are
    // reset so the setup calls are not counted.
    ASSERT_EQ(library.InitIOStatus(1, { '$', 0, 0, 1, 1 }), result::Done);
    overlaps = 0;
    constexpr int rounds = 200;
    std::atomic<int> wrongReplies { 0 };
    std::atomic<int> ready { 0 };
    // Each thread spins until all four have started, then runs its call for every round. Every
    // false result counts as a wrong reply.
    auto run = [&](auto call) {
        return std::thread([&, call] {
            ++ready;
            while (ready.load() < 4) { }
            for (int k = 0; k < rounds; ++k)
                if (!call(k))
                    ++wrongReplies;
        });
    };
    std::vector<std::thread> threads;
    threads.push_back(run([&](int) {
        int a = 0, b = 0, c = 0;
        // a equal to 'K' shows the reply answered this thread's own serial query and not another
        // thread's.
        return library.GetDeviceSerial(1, &a, &b, &c) == result::Ok && a == 'K';
    }));
    threads.push_back(run([&](int) {
        int major = 0, minor = 0, release = 0;
        return library.GetFirmwareVersion(1, &major, &minor, &release) == result::Ok && major == 'v';
    }));
    threads.push_back(run([&](int) {
        int mask = 0;
        return library.GetIOStatus(1, &mask) == result::Ok && mask == 0x1F;
    }));
    // Switches positions 4 and 5 with states 0, 1 and 2, and sounds the siren with every three-bit
    // flag value.
    threads.push_back(run([&](int k) {
        return library.SetSingleIO(1, 4 + k % 2, k % 3) == result::Ok
            && library.ActiveExternalSiren(1, k % 8) == result::Ok;
    }));
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(wrongReplies.load(), 0);
}

TEST(LevelTable, VariantRulesAndPlainValues)
{
    // Variant 2 moves the first level to the end, and variant 1 keeps the order. positionBit gives
    // 0 for position 0. inputReplyByte maps variant-2 position 1 to byte 5 and position 2 to byte
    // 1, while variant 1 keeps position 5 at byte 5.
    EXPECT_EQ(rotatedForVariant({ 1, 2, 3, 4, 5 }, 2), (Levels { 2, 3, 4, 5, 1 }));
    EXPECT_EQ(rotatedForVariant({ 1, 2, 3, 4, 5 }, 1), (Levels { 1, 2, 3, 4, 5 }));
    EXPECT_EQ(positionBit(3, 1), 0x04);
    EXPECT_EQ(positionBit(3, 2), 0x02);
    EXPECT_EQ(positionBit(0, 1), 0);
    EXPECT_EQ(inputReplyByte(1, 2), 5);
    EXPECT_EQ(inputReplyByte(2, 2), 1);
    EXPECT_EQ(inputReplyByte(5, 1), 5);
    // A sound position chosen on an empty place still sounds at 100.
    EXPECT_EQ(levelsFor(0x10, { 1, 1, 1, 1, 0 }, 5), (Levels { 0, 0, 0, 0, 100 }));
}

} // namespace
