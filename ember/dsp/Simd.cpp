#include "Simd.h"

namespace ember::simd
{
Lanes widestLanes() noexcept
{
#if EMBER_EIGHT_LANES
    __builtin_cpu_init();
    const auto eight = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
 #if EMBER_SIXTEEN_LANES
    // The sixteen-lane build may use AVX2 and FMA too, which GCC counts as part of AVX-512F.
    if (eight && __builtin_cpu_supports ("avx512f"))
        return Lanes::sixteen;
 #endif
    if (eight)
        return Lanes::eight;
#endif
    return Lanes::four;
}
} // namespace ember::simd
