#pragma once

#include <array>
#include <cstdint>

namespace sigtower
{

constexpr int TowerPositions = 5;
using Levels = std::array<uint8_t, TowerPositions>;
using Kinds = std::array<uint8_t, TowerPositions>;

constexpr uint8_t KindSiren = '$';
constexpr uint8_t KindFreqBuzzer = '%';

// Kinds from 0x20 to 0x40 are sound elements: their position is the sound position.
constexpr bool isSoundKind(uint8_t kind)
{
    return kind >= 0x20 && kind <= 0x40;
}

// Output levels (0 to 100) of the five positions for an output mask: the fewer lights are on
// together the brighter each one is; a sounding element dims them. `soundPosition` 0 is none.
Levels levelsFor(uint8_t mask, const Kinds &kinds, int soundPosition);

// Variant 2 towers sit one slot further: slot 1 gets level 2, ..., slot 5 gets level 1.
Levels rotatedForVariant(const Levels &levels, int variant);

// Bit that names a position (1 to 5) in the frequency buzzer report.
uint8_t positionBit(int position, int variant);

// Byte of an input-state reply that holds the input of a position (1 to 5).
int inputReplyByte(int position, int variant);

} // namespace sigtower
