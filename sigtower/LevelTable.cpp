/*
 * Computes per-position output levels from two brightness tables indexed by how many positions are
 * lit. It also maps positions to report bits and reply bytes, with variant 2 towers using their
 * own order.
 */
#include "LevelTable.h"

namespace sigtower
{

namespace
{

constexpr std::array<int, TowerPositions> fullLevels { 100, 65, 45, 42, 38 };
constexpr std::array<int, TowerPositions> reducedLevels { 100, 35, 25, 20, 15 };

} // namespace

Levels levelsFor(uint8_t mask, const Kinds &kinds, int soundPosition)
{
    int lit = 0;
    // A position counts as lit only when it is in the mask and has a non-zero kind, the sound
    // element included.
    for (int p = 0; p < TowerPositions; ++p)
        if ((mask & (1u << p)) && kinds[p] != 0)
            ++lit;

    // Dimming in percent, kept in whole numbers so the truncation is exact.
    int factor = 100;
    if (soundPosition >= 1 && soundPosition <= TowerPositions && (mask & (1u << (soundPosition - 1)))) {
        const uint8_t kind = kinds[soundPosition - 1];
        if (kind >= 0x21 && kind <= 0x23)
            factor = 65;
        else if (kind == KindSiren || kind == KindFreqBuzzer)
            factor = 0;
    }

    Levels levels {};
    for (int p = 0; p < TowerPositions; ++p) {
        if (!(mask & (1u << p)))
            continue;
        const uint8_t kind = kinds[p];
        // Example: mask 0b01011, kinds {1, 1, 0, 0x21, 0} and sound position 4 give three lit
        // positions and factor 65. Positions 1 and 2 get 45 * 65 / 100 = 29, position 4 gets 100,
        // and the rest get 0.
        if (p + 1 == soundPosition)
            levels[p] = 100;
        else if ((kind == 1 || kind == 2) && lit > 0)
            levels[p] = static_cast<uint8_t>(fullLevels[lit - 1] * factor / 100);
        else if (kind == 3 && lit > 0)
            levels[p] = static_cast<uint8_t>(reducedLevels[lit - 1] * factor / 100);
    }
    return levels;
}

Levels rotatedForVariant(const Levels &levels, int variant)
{
    if (variant != 2)
        return levels;
    return { levels[1], levels[2], levels[3], levels[4], levels[0] };
}

uint8_t positionBit(int position, int variant)
{
    if (position < 1 || position > TowerPositions)
        return 0;
    if (variant == 2) {
        constexpr std::array<uint8_t, TowerPositions> remapped { 0x04, 0x01, 0x02, 0x10, 0x08 };
        return remapped[position - 1];
    }
    // Other variants use bit position - 1, so position 3 gives 0x04.
    return static_cast<uint8_t>(1u << (position - 1));
}

int inputReplyByte(int position, int variant)
{
    if (variant == 2)
        return position == 1 ? 5 : position - 1;
    return position;
}

} // namespace sigtower
