#include "Simd.h"

namespace ember::simd
{
Lanes widestLanes() noexcept
{
#if EMBER_EIGHT_LANES
    __builtin_cpu_init();
    if (__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma"))
        return Lanes::eight;
#endif
    return Lanes::four;
}
} // namespace ember::simd
