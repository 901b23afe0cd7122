#include "Simd.h"

#include <algorithm>
#include <atomic>

namespace ember::simd
{
namespace
{
std::atomic<Lanes> laneCap { Lanes::sixteen };

Lanes processorLanes() noexcept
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
} // namespace

Lanes widestLanes() noexcept { return std::min (processorLanes(), laneCap.load (std::memory_order_relaxed)); }

void capLanes (Lanes widest) noexcept { laneCap.store (widest, std::memory_order_relaxed); }
} // namespace ember::simd
