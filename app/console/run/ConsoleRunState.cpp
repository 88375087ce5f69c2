/*
 * Converts stored head and colour-unit counts into run values, and falls back to a default when
 * the stored number is out of range.
 */
#include "ConsoleRunState.h"

namespace tintor
{

int HeadCountFromSetting(int mkcount, bool *configurationRequired)
{
    const bool valid = mkcount >= 1 && mkcount <= HeadPositions;
    if (configurationRequired)
        *configurationRequired = !valid;
    return valid ? mkcount : 2;
}

int ColourUnitsFromSetting(int vcount)
{
    // For example, vcount 3 gives 2·3+2 = 8 units, and vcount 0 or 9 falls back to 8.
    return vcount >= 1 && vcount <= 8 ? 2 * vcount + 2 : 8;
}

} // namespace tintor
