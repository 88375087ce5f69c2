/*
 * Checks the exact bytes that HeadCommands builds: the arm command, the mask from patchMask, and
 * the short stop, position-query and set-position commands. Each command is compared in full
 * against a literal byte list, so any change in field order, width or framing makes a test fail.
 */
#include "HeadCommands.h"

#include <gtest/gtest.h>
#include <vector>

using namespace tintor;

namespace
{

// Widens each byte to int so that the result can be compared with an int list literal, and a
// failure prints numbers instead of raw characters.
template <size_t N> std::vector<int> bytes(const std::array<uint8_t, N> &command)
{
    return std::vector<int>(command.begin(), command.end());
}

} // namespace

TEST(HeadCommands, ArmCommandIsByteExact)
{
    ArmFields fields;
    fields.position = 2;
    fields.triggerIndex = 1;
    fields.patchMask = HeadCommands::patchMask(10);
    fields.densityReference = 1;
    fields.patchLength = 500;
    fields.repeatLength = 6000;
    fields.distances = { 100, 0, 0, 0, 0 };
    fields.delay = 0;
    // ESC, 'E', position 2 and trigger 1 come first, then an eight-byte mask whose last bytes 0x03
    // 0xFF are patchMask(10) = 0x3FF. The values follow as 16-bit big-endian numbers, for example
    // 500 = 0x01 0xF4, 6000 = 0x17 0x70 and the first distance 100 = 0x00 0x64. Zeros and CR LF
    // close it, 31 bytes in all.
    const std::vector<int> expected { 0x1B, 0x45, 0x02, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0xFF,
        0x01, 0x01, 0xF4, 0x17, 0x70, 0x00, 0x64, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x0D, 0x0A };
    EXPECT_EQ(bytes(HeadCommands::arm(fields)), expected);
}

TEST(HeadCommands, MaskWordsPutTheHighestPatchesFirst)
{
    ArmFields fields;
    fields.patchMask = HeadCommands::patchMask(64);
    const auto all = HeadCommands::arm(fields);
    for (int i = 4; i < 12; ++i)
        EXPECT_EQ(all[static_cast<size_t>(i)], 0xFF);
    fields.patchMask = HeadCommands::patchMask(17); // M2 = 0x0001, M1 = 0xFFFF
    const auto seventeen = HeadCommands::arm(fields);
    EXPECT_EQ(std::vector<int>(seventeen.begin() + 4, seventeen.begin() + 12),
        (std::vector<int> { 0, 0, 0, 0, 0, 1, 0xFF, 0xFF }));
    // patchMask(n) sets the low n bits, as 10 → 0x3FF and 17 → 0x1FFFF show above, so zero patches
    // give an empty mask and one patch gives bit 0 only.
    EXPECT_EQ(HeadCommands::patchMask(0), 0u);
    EXPECT_EQ(HeadCommands::patchMask(1), 1u);
}

TEST(HeadCommands, StopQueryAndSetPosition)
{
    EXPECT_EQ(bytes(HeadCommands::stop(3)), (std::vector<int> { 0x1B, 'D', 3, 0x0D, 0x0A }));
    EXPECT_EQ(bytes(HeadCommands::positionQuery(1)), (std::vector<int> { 0x1B, 'P', 1, 0x0D, 0x0A }));
    // The service window's hidden test button: position 0, A = 8, serial 62, new position 2.
    std::vector<int> expected { 0x1B, 'E', 0, 7, 0, 8, 0, 62, 0, 9, 0, 2 };
    // Everything after the given values is zero up to index 29, then CR LF follows, making a
    // 32-byte command.
    expected.resize(30, 0);
    expected.push_back(0x0D);
    expected.push_back(0x0A);
    EXPECT_EQ(bytes(HeadCommands::setPosition(0, 8, 62, 2)), expected);
}
