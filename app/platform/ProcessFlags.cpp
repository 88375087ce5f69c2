/*
 * Gives the one ProcessFlags of the process, made on the first call as a function-local static.
 */
#include "ProcessFlags.h"

namespace tintor
{

ProcessFlags &processFlags()
{
    static ProcessFlags flags;
    return flags;
}

} // namespace tintor
