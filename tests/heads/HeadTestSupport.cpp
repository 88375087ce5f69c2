/*
 * Formats one measurement frame as the heads' text line, for tests that feed the receive path.
 */
#include "HeadTestSupport.h"

#include <cstdio>

namespace tintor::test
{

QByteArray frameLine(int head, int repeat, int patch, int speed, int triggerIndex, int channelBase)
{
    char text[160];
    int n = std::snprintf(text, sizeof text, "T%d %8d %2d", head, repeat, patch);
    // Fields 0 to 8 read channelBase + 10·k (100 to 180 by default), field 14 holds the trigger
    // index, and the rest are 0.
    for (int k = 0; k < 15; ++k)
        n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), " %4d",
            k < 9         ? channelBase + 10 * k
                : k == 14 ? triggerIndex
                          : 0);
    n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), " %5d %3d", 4000, speed);
    return QByteArray(text, n);
}

} // namespace tintor::test
