/*
 * Builds the fixed-length command frames as byte arrays. Each frame starts with Escape and a
 * command letter and ends with CR LF. putWord writes the 16-bit fields high byte first.
 */
#include "HeadCommands.h"

namespace tintor::HeadCommands
{

namespace
{

template <std::size_t N> void putWord(std::array<uint8_t, N> &bytes, std::size_t offset, int value)
{
    // Values are truncated to 16 bits: 300 (0x012C) becomes bytes 0x01 0x2C, and -1 becomes 0xFF
    // 0xFF.
    const auto word = static_cast<uint16_t>(value);
    bytes[offset] = static_cast<uint8_t>(word >> 8);
    bytes[offset + 1] = static_cast<uint8_t>(word & 0xFF);
}

// Escape, the letter, the position as one byte, then CR LF; N is the frame length.
template <std::size_t N> std::array<uint8_t, N> shortCommand(char letter, int position)
{
    return { Escape, static_cast<uint8_t>(letter), static_cast<uint8_t>(position), 0x0D, 0x0A };
}

} // namespace

std::array<uint8_t, StopLength> stop(int position)
{
    return shortCommand<StopLength>('D', position);
}

std::array<uint8_t, PositionQueryLength> positionQuery(int position)
{
    return shortCommand<PositionQueryLength>('P', position);
}

std::array<uint8_t, ArmLength> arm(const ArmFields &fields)
{
    std::array<uint8_t, ArmLength> bytes {};
    bytes[0] = Escape;
    bytes[1] = 'E';
    bytes[2] = fields.position;
    // The mask words follow the trigger index: with 20 patches the mask is 0xFFFFF, so bytes 4 to
    // 7 (M4, M3) are 0, bytes 8 to 9 (M2) hold 0x000F and bytes 10 to 11 (M1) hold 0xFFFF.
    bytes[3] = fields.triggerIndex;
    // Mask words M4, M3, M2, M1: the highest patches first.
    for (int word = 0; word < 4; ++word)
        putWord(bytes, 4 + 2 * static_cast<std::size_t>(word),
            static_cast<int>((fields.patchMask >> (16 * (3 - word))) & 0xFFFF));
    // Remaining layout: byte 12 density reference, 13 to 14 patch length, 15 to 16 repeat length,
    // distances from byte 17, delay at 27 to 28, CR LF at 29 to 30.
    bytes[12] = fields.densityReference;
    putWord(bytes, 13, fields.patchLength);
    putWord(bytes, 15, fields.repeatLength);
    for (std::size_t i = 0; i < fields.distances.size(); ++i)
        putWord(bytes, 17 + 2 * i, fields.distances[i]);
    putWord(bytes, 27, fields.delay);
    bytes[29] = 0x0D;
    bytes[30] = 0x0A;
    return bytes;
}

std::array<uint8_t, SetPositionLength> setPosition(int position, int firstNumber, int serial, int newPosition)
{
    std::array<uint8_t, SetPositionLength> bytes {};
    bytes[0] = Escape;
    bytes[1] = 'E';
    bytes[2] = static_cast<uint8_t>(position);
    bytes[3] = SetPositionCode;
    putWord(bytes, 4, firstNumber);
    putWord(bytes, 6, serial);
    // The third word is the constant 9, and the new position follows at bytes 10 to 11.
    putWord(bytes, 8, 9);
    putWord(bytes, 10, newPosition);
    // Nine zero words follow (already zero), then CR LF.
    bytes[30] = 0x0D;
    bytes[31] = 0x0A;
    return bytes;
}

uint64_t patchMask(int patchCount)
{
    // Counts of zero or less set no bits, and 64 or more set all bits, which keeps the shift below
    // 64; 5 gives 0x1F.
    if (patchCount <= 0)
        return 0;
    if (patchCount >= 64)
        return ~uint64_t(0);
    return (uint64_t(1) << patchCount) - 1;
}

} // namespace tintor::HeadCommands
