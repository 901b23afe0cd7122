// The core's runs on sixteen lanes: AVX-512F, called only where simd::widestLanes found it.
// As for eight lanes, every header with code shared with the rest of the program comes before
// the switch to AVX-512, so its inline and template functions stay built for every processor.
#include "DecayFilterBank.h"
#include "InputDiffuser.h"
#include "ReverbCore.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#if EMBER_SIXTEEN_LANES
 #pragma GCC push_options
 #pragma GCC target("avx512f")
 #include "SimdAvx512.h"
 #include "ReverbCoreKernels.h"

namespace ember
{
void ReverbCore::processRunsSixteenLanes (const float* inL, const float* inR, float* outL, float* outR,
                                          int numSamples) noexcept
{
    processRuns<simd::Float16> (inL, inR, outL, outR, numSamples);
}
} // namespace ember

 #pragma GCC pop_options
#else
namespace ember
{
void ReverbCore::processRunsSixteenLanes (const float* inL, const float* inR, float* outL, float* outR,
                                          int numSamples) noexcept
{
    processRunsFourLanes (inL, inR, outL, outR, numSamples);
}
} // namespace ember
#endif
