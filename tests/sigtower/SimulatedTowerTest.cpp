// The exported functions of libsigtower, driven through simulated towers.
#include "SimulatedTowerFixture.h"
#include "sigtower.h"

#include <array>
#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using sigtower::test::SimulatedTowers;

namespace
{

using Levels = std::array<int, 5>;

// Each test gets a fresh SimulatedTowers, so the device table and the simulation variables are
// reset between tests.
class SimulatedTowerTest : public ::testing::Test
{
protected:
    SimulatedTowers towers;
};

TEST_F(SimulatedTowerTest, DiscoveryProbesTheVariantAndSwitchesEveryTowerOn)
{
    // Two variant-1 towers. Discovery writes two reports per tower, the probe 'M' and then 'O'
    // with 100 in its first data byte. Each report is report id 0 plus eight data bytes, which
    // makes four log lines in device order.
    ASSERT_EQ(towers.plugIn("2"), 2);
    const auto reports = towers.reports();
    ASSERT_EQ(reports.size(), 4u);
    const std::vector<uint8_t> probe { 0x00, 'M', 0, 0, 0, 0, 0, 0, 0 };
    const std::vector<uint8_t> start { 0x00, 'O', 100, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ(reports[0].device, 1);
    EXPECT_EQ(reports[0].bytes, probe);
    EXPECT_EQ(reports[1].bytes, start);
    EXPECT_EQ(reports[2].device, 2);
    EXPECT_EQ(reports[2].bytes, probe);
    EXPECT_EQ(reports[3].bytes, start);
}

TEST_F(SimulatedTowerTest, ATowerWhoseDescriptorCannotBeReadIsLeftOutAndSaidSo)
{
    char text[128];
    // Filling with 'x' means STREQ passes only if the library wrote a terminated string over it.
    std::memset(text, 'x', sizeof text);
    // The only tower is unreadable, so nothing is found, one problem is counted, device 1 answers
    // 100 and no report is logged.
    ASSERT_EQ(towers.plugIn("1", 0, 1), 0);
    EXPECT_EQ(UsbSearchProblem(text, sizeof text), 1);
    EXPECT_STREQ(text, "simulated tower 1: report descriptor cannot be read (Permission denied)");
    EXPECT_EQ(SetIOStatus(1, 1), 100);
    EXPECT_TRUE(towers.reports().empty());

    // The towers after it move up; the reason is cut to the buffer.
    ASSERT_EQ(towers.plugIn("3", 0, 2), 2);
    // Bus 3's tower became device 2 and device 3 is empty. With room for 10 chars the reason is
    // cut to the nine letters of "simulated" plus its terminator. A null buffer still returns the
    // count.
    EXPECT_EQ(UsbSearchProblem(text, 10), 1);
    EXPECT_STREQ(text, "simulated");
    EXPECT_EQ(UsbSearchProblem(nullptr, 0), 1);
    EXPECT_EQ(SetIOStatus(2, 1), 1);
    EXPECT_EQ(SetIOStatus(3, 1), 100);

    // A search without trouble forgets the last one's.
    ASSERT_EQ(towers.plugIn("1"), 1);
    // After a search with no trouble the count is 0 and the buffer gets an empty string.
    EXPECT_EQ(UsbSearchProblem(text, sizeof text), 0);
    EXPECT_STREQ(text, "");
}

TEST_F(SimulatedTowerTest, CallsFromSeveralThreadsAreServedOneAtATime)
{
    ASSERT_EQ(towers.plugIn("1"), 1);
    // Plain kinds on all five positions let the switching thread's calls succeed. Clearing the log
    // afterwards leaves only the rounds' reports to count.
    ASSERT_EQ(InitIOStatus(1, 1, 1, 1, 1, 1), 0);
    towers.clearLog();
    constexpr int rounds = 300;
    std::atomic<int> ready { 0 };
    // Each thread spins until all four have arrived, so the calls overlap from the first round.
    auto startTogether = [&] {
        ++ready;
        while (ready.load() < 4) { }
    };
    std::atomic<int> wrongReplies { 0 };
    std::vector<std::string> wrong(4);
    // Only the first wrong reply of the whole run keeps its label, stored under the thread that
    // saw it.
    auto note = [&](int thread, bool right, const char *what) {
        if (!right && wrongReplies++ == 0)
            wrong[static_cast<size_t>(thread)] = what;
    };
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        startTogether();
        for (int k = 0; k < rounds; ++k) {
            int a = 0, b = 0, c = 0;
            // The simulated serial is 0x53, the device number, 0x010203. A reply meant for another
            // thread's query would break these values.
            note(0, GetDeviceSerial(1, &a, &b, &c) == 1 && a == 0x53 && b == 1 && c == 0x010203, "serial");
        }
    });
    threads.emplace_back([&] {
        startTogether();
        for (int k = 0; k < rounds; ++k) {
            int major = 0, minor = 0, release = 0;
            note(1,
                GetFirmwareVersion(1, &major, &minor, &release) == 1 && major == 2 && minor == 1
                    && release == 7,
                "firmware");
        }
    });
    threads.emplace_back([&] {
        startTogether();
        for (int k = 0; k < rounds; ++k) {
            int mask = 0, state = -1;
            note(2, GetIOStatus(1, &mask) == 1 && mask == 0x05, "inputs");
            note(2, GetSingleIO(1, 3, &state) == 1 && state == 1, "input 3");
        }
    });
    threads.emplace_back([&] {
        startTogether();
        for (int k = 0; k < rounds; ++k) {
            // Positions cycle through 1 to 5 with alternating states, and k % 32 runs through
            // every five-bit mask.
            note(3, SetSingleIO(1, 1 + k % 5, k % 2) == 1, "switch");
            note(3, SetIOStatus(1, k % 32) == 1, "mask");
        }
    });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(wrongReplies.load(), 0) << wrong[0] << wrong[1] << wrong[2] << wrong[3];
    // Every report reached the tower whole: four queries and two switchings a round.
    const auto reports = towers.reports();
    // Six reports per round: serial, firmware, the two input queries and the two switchings. A
    // length of nine on every line shows that no two writes were mixed into one.
    EXPECT_EQ(reports.size(), static_cast<size_t>(rounds * 6));
    for (const auto &report : reports)
        EXPECT_EQ(report.bytes.size(), 9u);
}

TEST_F(SimulatedTowerTest, ASearchWhileOtherThreadsSwitchIsSafe)
{
    ASSERT_EQ(towers.plugIn("2"), 2);
    std::atomic<bool> searching { true };
    std::atomic<int> unexpected { 0 };
    std::vector<std::thread> threads;
    // Two threads keep switching and querying their own tower while the main thread repeats the
    // search 40 times.
    for (int device : { 1, 2 })
        threads.emplace_back([&, device] {
            while (searching) {
                // 100 is accepted because a call can land after a search has emptied the table. A
                // successful serial must carry this thread's device number in b, so a reply from
                // the other tower counts as unexpected.
                const int sent = SetIOStatus(device, 1);
                int a = 0, b = 0, c = 0;
                const int read = GetDeviceSerial(device, &a, &b, &c);
                // Between a search's clearing and its filling the table is never seen half made.
                if ((sent != 1 && sent != 100) || (read == 1 && b != device) || (read != 1 && read != 100))
                    ++unexpected;
            }
        });
    for (int k = 0; k < 40; ++k)
        EXPECT_EQ(SetUsbDevice(), 2);
    searching = false;
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(unexpected.load(), 0);
}

TEST_F(SimulatedTowerTest, AnInputPositionOutsideTheTowerLeavesTheStateAlone)
{
    ASSERT_EQ(towers.plugIn("1"), 1);
    // Positions outside 1 to 5 return 5, and the output stays at 42. No 'Q' report is logged,
    // which shows the range check comes before any query is sent.
    for (int position : { 0, -1, 6, 1000 }) {
        SCOPED_TRACE(position);
        int state = 42;
        EXPECT_EQ(GetSingleIO(1, position, &state), 5);
        EXPECT_EQ(state, 42);
    }
    int state = 42;
    // Device 2 was not found, so the call returns 100 and the output is untouched.
    EXPECT_EQ(GetSingleIO(2, 1, &state), 100);
    EXPECT_EQ(state, 42);
    EXPECT_TRUE(towers.reports('Q').empty());
}

TEST_F(SimulatedTowerTest, TheTableHoldsTwentyTowers)
{
    // 25 towers are simulated but the table keeps 20: device 20 answers and device 21 returns 100.
    // A count of zero, a non-number and a ":3" variant suffix each find no tower.
    EXPECT_EQ(towers.plugIn("25"), 20);
    EXPECT_EQ(SetIOStatus(20, 1), 1);
    EXPECT_EQ(SetIOStatus(21, 1), 100);
    EXPECT_EQ(towers.plugIn("0"), 0);
    EXPECT_EQ(towers.plugIn("many"), 0);
    EXPECT_EQ(towers.plugIn("2:3"), 0);
}

TEST_F(SimulatedTowerTest, FewerLightsShineBrighter)
{
    ASSERT_EQ(towers.plugIn("1"), 1);
    // All five positions are plain lights, so the level depends only on how many are lit: 1 gives
    // 100, 2 gives 65, 3 gives 45, 4 gives 42, 5 gives 38. Mask 0x20 lies past the five bits, so
    // all stay dark.
    ASSERT_EQ(InitIOStatus(1, 1, 1, 1, 1, 1), 0);
    struct Case {
        int mask;
        Levels levels;
    };
    const Case cases[] = {
        { 0x01, { 100, 0, 0, 0, 0 } },
        { 0x04, { 0, 0, 100, 0, 0 } },
        { 0x03, { 65, 65, 0, 0, 0 } },
        { 0x07, { 45, 45, 45, 0, 0 } },
        { 0x0F, { 42, 42, 42, 42, 0 } },
        { 0x1F, { 38, 38, 38, 38, 38 } },
        { 0x00, { 0, 0, 0, 0, 0 } },
        { 0x20, { 0, 0, 0, 0, 0 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(SetIOStatus(1, c.mask), 1);
        EXPECT_EQ(towers.lastLevels(), c.levels);
    }
}

TEST_F(SimulatedTowerTest, LevelsByKind)
{
    ASSERT_EQ(towers.plugIn("1"), 1);
    struct Case {
        std::array<int, 5> kinds;
        int mask;
        Levels levels;
    };
    // The sounding buzzer counts toward the number lit: with 0x23 at position 5 and mask 0x11, two
    // are on, so 65 × 0.65 = 42.25 gives 42. Reduced lights run 100, 35, 25, 20, 15, and with a
    // buzzer 15 × 0.65 = 9.75 gives 9. A position of kind 0x41 stays dark but still counts: two
    // are on, so position 2 gets 65.
    const Case cases[] = {
        // A sounding buzzer dims the lights to 65 %: 38 x 0.65 truncates to 24.
        { { 1, 1, 1, 1, 0x21 }, 0x1F, { 24, 24, 24, 24, 100 } },
        { { 1, 1, 1, 1, 0x23 }, 0x11, { 42, 0, 0, 0, 100 } },
        { { 1, 1, 1, 1, 0x21 }, 0x0F, { 42, 42, 42, 42, 0 } },
        // Reduced brightness.
        { { 3, 3, 3, 3, 3 }, 0x01, { 100, 0, 0, 0, 0 } },
        { { 3, 3, 3, 3, 3 }, 0x03, { 35, 35, 0, 0, 0 } },
        { { 3, 3, 3, 3, 3 }, 0x07, { 25, 25, 25, 0, 0 } },
        { { 3, 3, 3, 3, 3 }, 0x0F, { 20, 20, 20, 20, 0 } },
        { { 3, 3, 3, 3, 3 }, 0x1F, { 15, 15, 15, 15, 15 } },
        { { 3, 3, 3, 3, 0x22 }, 0x1F, { 9, 9, 9, 9, 100 } },
        // Kind 2 is a full light; an empty position stays dark and does not count.
        { { 2, 0, 1, 3, 1 }, 0x1F, { 42, 0, 42, 20, 42 } },
        // A frequency buzzer or siren that sounds puts the lights out.
        { { 1, 1, 1, 1, '%' }, 0x11, { 0, 0, 0, 0, 100 } },
        { { 1, '$', 0, 0, 1 }, 0x03, { 0, 100, 0, 0, 0 } },
        // Other kinds stay dark.
        { { 0x41, 1, 1, 1, 1 }, 0x03, { 0, 65, 0, 0, 0 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "kinds " << c.kinds[0] << ',' << c.kinds[1] << ',' << c.kinds[2]
                                        << ',' << c.kinds[3] << ',' << c.kinds[4] << " mask " << c.mask);
        // Kinds change from case to case, so each case sets them before switching. Its own 'N'
        // report is then the last one and lastLevels picks it.
        ASSERT_EQ(InitIOStatus(1, c.kinds[0], c.kinds[1], c.kinds[2], c.kinds[3], c.kinds[4]), 0);
        EXPECT_EQ(SetIOStatus(1, c.mask), 1);
        EXPECT_EQ(towers.lastLevels(), c.levels);
    }
}

TEST_F(SimulatedTowerTest, SingleSwitchesKeepTheOthers)
{
    ASSERT_EQ(towers.plugIn("1"), 1);
    InitIOStatus(1, 1, 1, 1, 1, 1);
    // Position 3 alone shines at 100. Adding position 4 makes two lit, 65 each, which shows the
    // library keeps the earlier mask.
    EXPECT_EQ(SetIOStatus(1, 0x04), 1);
    EXPECT_EQ(SetSingleIO(1, 4, 1), 1);
    EXPECT_EQ(towers.lastLevels(), (Levels { 0, 0, 65, 65, 0 }));
    // Switching position 4 off again returns position 3 to the single-light level of 100.
    EXPECT_EQ(SetSingleIO(1, 4, 0), 1);
    EXPECT_EQ(towers.lastLevels(), (Levels { 0, 0, 100, 0, 0 }));
    for (int position : { 0, 6, -1, 21 }) {
        // The log is cleared on each pass, so an empty log proves that a refused position sent
        // nothing. Positions 0, 6, -1 and 21 each return 5.
        towers.clearLog();
        EXPECT_EQ(SetSingleIO(1, position, 1), 5) << position;
        EXPECT_TRUE(towers.reports().empty());
    }
}

TEST_F(SimulatedTowerTest, VariantTwoRotatesLevelsRemapsTheBuzzerAndReadsInputsShifted)
{
    // Variant 2 rotates the level bytes so that position 1 is logged last. Mask 0x01 therefore
    // appears as {0,0,0,0,100}, and mask 0x06 (positions 2 and 3) puts 65 in the first two bytes.
    // The '%' at position 5 is not lit.
    ASSERT_EQ(towers.plugIn("1:2"), 1);
    ASSERT_EQ(InitIOStatus(1, 1, 1, 1, 1, '%'), 0);
    EXPECT_EQ(SetIOStatus(1, 0x01), 1);
    EXPECT_EQ(towers.lastLevels(), (Levels { 0, 0, 0, 0, 100 }));
    EXPECT_EQ(SetIOStatus(1, 0x06), 1);
    EXPECT_EQ(towers.lastLevels(), (Levels { 65, 65, 0, 0, 0 }));

    // The 'H' report holds the position bit, then the second argument 0x34, then the first 0x12.
    // On variant 2, position 5's bit is 0x08.
    EXPECT_EQ(ActiveFreqBuzzer(1, 0x12, 0x34), 1);
    const auto buzzer = towers.reports('H');
    ASSERT_EQ(buzzer.size(), 1u);
    EXPECT_EQ(buzzer[0].bytes, (std::vector<uint8_t> { 0, 'H', 0x08, 0x34, 0x12, 0, 0, 0, 0 }));

    struct Remap {
        int position;
        uint8_t bit;
    };
    // Variant 2 bit for each sound position: 1 is 0x04, 2 is 0x01, 3 is 0x02, 4 is 0x10, 5 is
    // 0x08. Each pass moves the '%' to one position and checks the bit in the 'H' report.
    for (const Remap r :
        { Remap { 1, 0x04 }, Remap { 2, 0x01 }, Remap { 3, 0x02 }, Remap { 4, 0x10 }, Remap { 5, 0x08 } }) {
        std::array<int, 5> kinds { 1, 1, 1, 1, 1 };
        kinds[r.position - 1] = '%';
        ASSERT_EQ(InitIOStatus(1, kinds[0], kinds[1], kinds[2], kinds[3], kinds[4]), 0);
        towers.clearLog();
        EXPECT_EQ(ActiveFreqBuzzer(1, 1, 2), 1);
        EXPECT_EQ(towers.reports('H').at(0).bytes.at(2), r.bit) << r.position;
    }

    // The simulated tower answers inputs 0x01, 0x00, 0x05, 0xFF, 0x00 in bytes 1 to 5: for a
    // variant 2 tower position 1 is byte 5, positions 2 to 5 are bytes 1 to 4.
    int mask = -1;
    EXPECT_EQ(GetIOStatus(1, &mask), 1);
    // 0x0A sets positions 2 and 4: position 2 reads byte 1 (0x01), position 4 reads byte 3 (0x05).
    // Position 1 reads byte 5 (0x00), and position 5 reads byte 4 (0xFF), which is negative and so
    // off.
    EXPECT_EQ(mask, 0x0A);
    const int expected[] = { 0, 1, 0, 1, 0 };
    for (int position = 1; position <= 5; ++position) {
        int state = -1;
        EXPECT_EQ(GetSingleIO(1, position, &state), 1);
        EXPECT_EQ(state, expected[position - 1]) << position;
    }
}

TEST_F(SimulatedTowerTest, VariantOneReadsInputsInOrder)
{
    ASSERT_EQ(towers.plugIn("1"), 1);
    InitIOStatus(1, 1, 1, 1, 1, '%');
    // On variant 1 the bit for sound position 5 is 0x10, where variant 2 gives 0x08.
    EXPECT_EQ(ActiveFreqBuzzer(1, 0x12, 0x34), 1);
    EXPECT_EQ(
        towers.reports('H').at(0).bytes, (std::vector<uint8_t> { 0, 'H', 0x10, 0x34, 0x12, 0, 0, 0, 0 }));
    int mask = -1;
    EXPECT_EQ(GetIOStatus(1, &mask), 1);
    EXPECT_EQ(mask, 0x05); // byte 4 is 0xFF: negative, so off
    // On variant 1, bytes 1 to 5 map straight to positions 1 to 5: 0x01, 0x00, 0x05, 0xFF, 0x00
    // give 1, 0, 1, 0, 0.
    const int expected[] = { 1, 0, 1, 0, 0 };
    for (int position = 1; position <= 5; ++position) {
        int state = -1;
        EXPECT_EQ(GetSingleIO(1, position, &state), 1);
        EXPECT_EQ(state, expected[position - 1]) << position;
    }
    int state = -1;
    EXPECT_EQ(GetSingleIO(1, 0, &state), 5);
    EXPECT_EQ(GetSingleIO(1, 6, &state), 5);
}

TEST_F(SimulatedTowerTest, InitIOStatusChecksTheSirenPlace)
{
    ASSERT_EQ(towers.plugIn("1"), 1);
    struct Case {
        std::array<int, 5> kinds;
        int code;
    };
    // A '$' at position 4 or 5 gives 6. When both positions after the siren are occupied the code
    // is 7, as with {'$',1,1,0,0}. Once either of them is empty the code is 0, and kinds without a
    // siren also give 0.
    const Case cases[] = {
        { { 1, 1, 1, '$', 0 }, 6 },
        { { 1, 1, 1, 1, '$' }, 6 },
        { { '$', 1, 1, 0, 0 }, 7 },
        { { 1, '$', 1, 0x21, 0 }, 7 },
        { { 1, 1, '$', 1, 1 }, 7 },
        { { '$', 0, 1, 1, 1 }, 0 },
        { { '$', 1, 0, 1, 1 }, 0 },
        { { 1, 1, '$', 0, 0 }, 0 },
        { { 1, 1, 1, 1, 1 }, 0 },
        { { 0, 0, 0, 0, 0 }, 0 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(InitIOStatus(1, c.kinds[0], c.kinds[1], c.kinds[2], c.kinds[3], c.kinds[4]), c.code)
            << c.kinds[0] << ',' << c.kinds[1] << ',' << c.kinds[2] << ',' << c.kinds[3] << ',' << c.kinds[4];
}

TEST_F(SimulatedTowerTest, ExternalSirenCodes)
{
    ASSERT_EQ(towers.plugIn("1"), 1);
    ASSERT_EQ(InitIOStatus(1, 1, 1, 1, 1, 1), 0);
    // Kinds without a sound element give 8.
    EXPECT_EQ(ActiveExternalSiren(1, 1), 8); // no sound position
    ASSERT_EQ(InitIOStatus(1, 1, 1, 1, 1, 0x21), 0);
    // 0x21 at position 5 makes 5 the sound position, and that gives 6.
    EXPECT_EQ(ActiveExternalSiren(1, 1), 6); // sound position 5
    ASSERT_EQ(InitIOStatus(1, 0x21, 1, 1, 1, 1), 0);
    // A buzzer, not a siren, at the sound position gives 8.
    EXPECT_EQ(ActiveExternalSiren(1, 1), 8); // sound element is a buzzer
    ASSERT_EQ(InitIOStatus(1, '$', 0, 0, 1, 1), 0);
    // A stored sound position of 4 also gives 6 with the siren at position 1. None of these
    // refusals sends an 'N' report.
    EXPECT_EQ(SetBuzzerPosition(1, 4), 0);
    EXPECT_EQ(ActiveExternalSiren(1, 1), 6);
    EXPECT_TRUE(towers.reports('N').empty());
}

TEST_F(SimulatedTowerTest, ExternalSirenSendsTwoReports)
{
    ASSERT_EQ(towers.plugIn("1"), 1);
    ASSERT_EQ(InitIOStatus(1, 1, '$', 0, 0, 1), 0);
    // Position 1 is lit at 100 before the siren sounds.
    ASSERT_EQ(SetIOStatus(1, 0x01), 1);
    towers.clearLog();
    // Flags 0x05 set bits 0 and 2, which select the siren's first and third outputs: positions 2
    // and 4, at 255.
    EXPECT_EQ(ActiveExternalSiren(1, 0x05), 1);
    auto reports = towers.reports('N');
    ASSERT_EQ(reports.size(), 2u);
    // The siren sounds: the lights go dark, its three outputs first off, then by flag bits 0 to 2.
    EXPECT_EQ(reports[0].bytes, (std::vector<uint8_t> { 0, 'N', 0, 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ(reports[1].bytes, (std::vector<uint8_t> { 0, 'N', 0, 255, 0, 255, 0, 0, 0 }));

    towers.clearLog();
    // Only the low byte of 0x300 is read, and it is 0, so the siren is off. Both reports bring
    // position 1 back to 100 and leave the siren's outputs at 0.
    EXPECT_EQ(ActiveExternalSiren(1, 0x300), 1); // low byte 0: off
    reports = towers.reports('N');
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].bytes, (std::vector<uint8_t> { 0, 'N', 100, 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ(reports[1].bytes, (std::vector<uint8_t> { 0, 'N', 100, 0, 0, 0, 0, 0, 0 }));
}

TEST_F(SimulatedTowerTest, ExternalSirenOnVariantTwoRotatesOnlyTheSecondReport)
{
    ASSERT_EQ(towers.plugIn("1:2"), 1);
    ASSERT_EQ(InitIOStatus(1, '$', 0, 0, 1, 1), 0);
    // The siren is at position 1 and flags 0x03 drive positions 1 and 2 at 255. The variant-2
    // rotation moves position 1 to the last byte and position 2 to the first, which gives
    // {255,0,0,0,255}. The first report is all zeros, so its rotation cannot be seen.
    EXPECT_EQ(ActiveExternalSiren(1, 0x03), 1);
    const auto reports = towers.reports('N');
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].bytes, (std::vector<uint8_t> { 0, 'N', 0, 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ(reports[1].bytes, (std::vector<uint8_t> { 0, 'N', 255, 0, 0, 0, 255, 0, 0 }));
}

TEST_F(SimulatedTowerTest, FrequencyBuzzerAndBuzzerPositionCodes)
{
    ASSERT_EQ(towers.plugIn("1"), 1);
    ASSERT_EQ(InitIOStatus(1, 1, 1, 1, 1, 0x21), 0);
    // 9 when the sound position holds a buzzer (0x21), and 9 again when no position is a sound
    // element. No 'H' report is sent either way.
    EXPECT_EQ(ActiveFreqBuzzer(1, 1, 2), 9);
    ASSERT_EQ(InitIOStatus(1, 1, 1, 1, 1, 1), 0);
    EXPECT_EQ(ActiveFreqBuzzer(1, 1, 2), 9); // no sound position
    EXPECT_TRUE(towers.reports('H').empty());
    // Positions outside 1 to 5 return 5. The loop over 1 to 5 leaves position 5 as the stored
    // sound position.
    for (int position : { 0, 6, -1, 255 })
        EXPECT_EQ(SetBuzzerPosition(1, position), 5) << position;
    for (int position = 1; position <= 5; ++position)
        EXPECT_EQ(SetBuzzerPosition(1, position), 0);
    // The stored sound position lights at 100.
    EXPECT_EQ(SetIOStatus(1, 0x11), 1);
    EXPECT_EQ(towers.lastLevels(), (Levels { 65, 0, 0, 0, 100 }));
}

TEST_F(SimulatedTowerTest, SerialFirmwareAndLibraryVersion)
{
    ASSERT_EQ(towers.plugIn("2"), 2);
    int a = -1, b = -1, c = -1;
    // The serial's middle value equals the device number, here 2. The firmware answers 2.1.7 and
    // the library reports version 1.0.
    EXPECT_EQ(GetDeviceSerial(2, &a, &b, &c), 1);
    EXPECT_EQ(a, 0x53);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 0x010203);
    int major = -1, minor = -1, release = -1;
    EXPECT_EQ(GetFirmwareVersion(1, &major, &minor, &release), 1);
    EXPECT_EQ(major, 2);
    EXPECT_EQ(minor, 1);
    EXPECT_EQ(release, 7);
    EXPECT_EQ(GetLibVersion(&major, &minor), 0);
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 0);
    EXPECT_EQ(UsbKeepAlive("running"), 0);
    EXPECT_EQ(UsbAbort(nullptr), 0);
}

TEST_F(SimulatedTowerTest, RawReportsAndATwentyByteReplyBuffer)
{
    ASSERT_EQ(towers.plugIn("1"), 1);
    const unsigned char serial[] = { 'K', 0, 0 };
    // A raw 'K' query of three bytes. UsbGetData copies the eight data bytes after the report id:
    // 0x53, device 1, then 0x01 0x02 0x03 at indices 2 to 4. Index 8 is left alone.
    EXPECT_EQ(UsbSendData(1, serial, 3, 0), 1);
    std::array<unsigned char, 24> buffer;
    buffer.fill(0xEE);
    EXPECT_EQ(UsbGetData(1, buffer.data(), 20), 1);
    EXPECT_EQ(buffer[0], 0x53);
    EXPECT_EQ(buffer[1], 1);
    EXPECT_EQ(buffer[4], 0x03);
    EXPECT_EQ(buffer[7], 0);
    EXPECT_EQ(buffer[8], 0xEE); // the report holds eight bytes after its id
    // Nothing more to read: 0 after the polls, and the buffer is left alone.
    buffer.fill(0xEE);
    // With no reply pending, the call returns 0 after its polls and does not touch the buffer.
    EXPECT_EQ(UsbGetData(1, buffer.data(), 20), 0);
    EXPECT_EQ(buffer[0], 0xEE);
    // A buffer smaller than the report is not written.
    EXPECT_EQ(UsbSendData(1, serial, 3, 0), 1);
    // A capacity of 7 cannot hold the eight data bytes, so the call returns 0 and writes nothing.
    // A null buffer also returns 0.
    EXPECT_EQ(UsbGetData(1, buffer.data(), 7), 0);
    EXPECT_EQ(buffer[0], 0xEE);
    EXPECT_EQ(UsbGetData(1, nullptr, 20), 0);

    const unsigned char longest[8] = { 'X', 1, 2, 3, 4, 5, 6, 7 };
    // Eight bytes is the longest command, filling the nine-byte report with its id. Nine bytes, a
    // null pointer or a negative length each return 0, so only one 'X' report is logged.
    EXPECT_EQ(UsbSendData(1, longest, 8, 0), 1);
    const unsigned char tooLong[9] = {};
    EXPECT_EQ(UsbSendData(1, tooLong, 9, 0), 0);
    EXPECT_EQ(UsbSendData(1, nullptr, 3, 0), 0);
    EXPECT_EQ(UsbSendData(1, serial, -1, 0), 0);
    EXPECT_EQ(towers.reports('X').size(), 1u);
}

TEST_F(SimulatedTowerTest, DeviceNumbersOutsideTheTable)
{
    ASSERT_EQ(towers.plugIn("2"), 2);
    unsigned char buffer[20];
    int a = 0, b = 0, c = 0;
    // Device 0, negative numbers, numbers above the two found, and 20 and up all return 100 from
    // every call. Nothing is written beyond the four discovery reports.
    for (int device : { 0, -1, 3, 20, 21, 1000 }) {
        SCOPED_TRACE(device);
        EXPECT_EQ(UsbSendData(device, buffer, 1, 0), 100);
        EXPECT_EQ(UsbGetData(device, buffer, 20), 100);
        EXPECT_EQ(SetIOStatus(device, 1), 100);
        EXPECT_EQ(SetSingleIO(device, 1, 1), 100);
        EXPECT_EQ(ActiveFreqBuzzer(device, 1, 1), 100);
        EXPECT_EQ(InitIOStatus(device, 1, 1, 1, 1, 1), 100);
        EXPECT_EQ(ActiveExternalSiren(device, 1), 100);
        EXPECT_EQ(SetBuzzerPosition(device, 1), 100);
        EXPECT_EQ(GetDeviceSerial(device, &a, &b, &c), 100);
        EXPECT_EQ(GetFirmwareVersion(device, &a, &b, &c), 100);
        EXPECT_EQ(GetIOStatus(device, &a), 100);
        EXPECT_EQ(GetSingleIO(device, 1, &a), 100);
    }
    EXPECT_EQ(towers.reports().size(), 4u); // discovery only
}

TEST_F(SimulatedTowerTest, AnUnpluggedTowerAnswers100UntilTheNextSearch)
{
    // Discovery writes "M" and "O"; the fourth write fails.
    ASSERT_EQ(towers.plugIn("1", 4), 1);
    ASSERT_EQ(InitIOStatus(1, 1, 1, 1, 1, 1), 0);
    // The third write succeeds and the fourth fails, so that SetIOStatus returns 100.
    EXPECT_EQ(SetIOStatus(1, 0x01), 1);
    EXPECT_EQ(SetIOStatus(1, 0x02), 100);
    unsigned char buffer[20] = {};
    int a = 0, b = 0, c = 0;
    // For two rounds every call returns 100 and the tower stays unplugged. Only the 'N' report
    // from the third write was logged.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(SetIOStatus(1, 0x01), 100);
        EXPECT_EQ(SetSingleIO(1, 1, 1), 100);
        EXPECT_EQ(UsbSendData(1, buffer, 1, 0), 100);
        EXPECT_EQ(UsbGetData(1, buffer, 20), 100);
        EXPECT_EQ(InitIOStatus(1, 1, 1, 1, 1, 1), 100);
        EXPECT_EQ(SetBuzzerPosition(1, 1), 100);
        EXPECT_EQ(ActiveFreqBuzzer(1, 1, 1), 100);
        EXPECT_EQ(ActiveExternalSiren(1, 1), 100);
        EXPECT_EQ(GetDeviceSerial(1, &a, &b, &c), 100);
        EXPECT_EQ(GetFirmwareVersion(1, &a, &b, &c), 100);
        EXPECT_EQ(GetIOStatus(1, &a), 100);
        EXPECT_EQ(GetSingleIO(1, 1, &a), 100);
    }
    EXPECT_EQ(towers.reports('N').size(), 1u);

    // Plugged in again and searched: the tower answers.
    ASSERT_EQ(towers.plugIn("1"), 1);
    ASSERT_EQ(InitIOStatus(1, 1, 1, 1, 1, 1), 0);
    EXPECT_EQ(SetIOStatus(1, 0x02), 1);
    EXPECT_EQ(towers.lastLevels(), (Levels { 0, 100, 0, 0, 0 }));
}

TEST_F(SimulatedTowerTest, AnUnpluggedTowerLeavesTheOthersWorking)
{
    ASSERT_EQ(towers.plugIn("2", 5), 2); // discovery: 4 writes
    InitIOStatus(1, 1, 1, 1, 1, 1);
    InitIOStatus(2, 1, 1, 1, 1, 1);
    // Discovery used four writes, so this first SetIOStatus to tower 2 is the fifth and fails.
    // Tower 1 keeps answering 1 while tower 2 stays at 100.
    EXPECT_EQ(SetIOStatus(2, 0x01), 100);
    EXPECT_EQ(SetIOStatus(1, 0x01), 1);
    EXPECT_EQ(SetIOStatus(2, 0x01), 100);
}

TEST_F(SimulatedTowerTest, TheHidSearchRunsWhenNothingIsSimulated)
{
    // With the simulation variable removed, SetUsbDevice runs the real HID search.
    unsetenv("SIGTOWER_SIMULATE");
    const int found = SetUsbDevice(); // no tower on a build machine; a real one may have some
    EXPECT_GE(found, 0);
    EXPECT_LE(found, 20);
    // The device number just past the found count is outside the table, so it must answer 100.
    EXPECT_EQ(SetIOStatus(found + 1, 1), 100);
}

TEST_F(SimulatedTowerTest, TerminateEmptiesTheTable)
{
    ASSERT_EQ(towers.plugIn("1"), 1);
    // UsbTerminate returns 0 and empties the table, so device 1 then answers 100.
    EXPECT_EQ(UsbTerminate(), 0);
    EXPECT_EQ(SetIOStatus(1, 1), 100);
}

} // namespace
