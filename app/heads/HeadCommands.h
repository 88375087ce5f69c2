#pragma once

#include "EngineLimits.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace tintor
{

// The field values of an arm command, in wire units.
struct ArmFields {
    uint8_t position = 0; // head position 0 to 3
    uint8_t triggerIndex = 0; // 0 to 4
    uint64_t patchMask = 0; // bit 0 is patch 1, bit 63 patch 64
    uint8_t densityReference = 1; // 1 relative to paper, 0 raw density
    int patchLength = 0;
    int repeatLength = 0; // 0.1 mm
    std::array<int, TriggersPerStrip> distances {}; // one per trigger of the strip
    int delay = 0;
};

// Byte-exact commands from the host to the heads: escape, command letter, binary fields, CR LF.
// Words go high byte first. The link appends one zero byte when it sends them.
namespace HeadCommands
{

constexpr uint8_t Escape = 0x1B;
constexpr int StopLength = 5;
constexpr int PositionQueryLength = 5;
constexpr int ArmLength = 31;
constexpr int SetPositionLength = 32;
constexpr uint8_t SetPositionCode = 7;

std::array<uint8_t, StopLength> stop(int position);
std::array<uint8_t, PositionQueryLength> positionQuery(int position);
std::array<uint8_t, ArmLength> arm(const ArmFields &fields);
// Tells the head now at `position` (identified by its two numbers) to move to `newPosition`.
std::array<uint8_t, SetPositionLength> setPosition(
    int position, int firstNumber, int serial, int newPosition);

// The lowest patchCount bits of 64 set.
uint64_t patchMask(int patchCount);

} // namespace HeadCommands

} // namespace tintor
