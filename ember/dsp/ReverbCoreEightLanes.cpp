// The core's runs on eight lanes: AVX2 with FMA, called only where simd::widestLanes found them.
// Every header with code shared with the rest of the program comes before the switch to AVX2,
// so its inline and template functions stay built for every processor; only the kernels (whose
// helpers are this file's own) and their eight-lane instantiation come after it.
#include "DecayFilterBank.h"
#include "InputDiffuser.h"
#include "ReverbCore.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#if EMBER_EIGHT_LANES
 #pragma GCC push_options
 #pragma GCC target("avx2,fma")
 #include "SimdAvx2.h"
 #include "ReverbCoreKernels.h"

namespace ember
{
void ReverbCore::processRunsEightLanes (const float* inL, const float* inR, float* outL, float* outR,
                                        int numSamples) noexcept
{
    processRuns<simd::Float8> (inL, inR, outL, outR, numSamples);
}
} // namespace ember

 #pragma GCC pop_options
#else
namespace ember
{
void ReverbCore::processRunsEightLanes (const float* inL, const float* inR, float* outL, float* outR,
                                        int numSamples) noexcept
{
    processRunsFourLanes (inL, inR, outL, outR, numSamples);
}
} // namespace ember
#endif
