/*
 * One shared real clock, created on first use.
 */
#include "WallClock.h"

namespace tintor
{

const WallClock &systemWallClock()
{
    static const SystemWallClock clock;
    return clock;
}

} // namespace tintor
