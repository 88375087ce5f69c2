#include "RandomSource.h"

#include <sodium.h>

namespace tintor
{

int SystemRandomSource::next(int n)
{
    if (n <= 0)
        return 0;
    // sodium_init may run on every call; if it fails, the draw returns 0.
    if (sodium_init() < 0)
        return 0;
    return static_cast<int>(randombytes_uniform(static_cast<uint32_t>(n)));
}

} // namespace tintor
