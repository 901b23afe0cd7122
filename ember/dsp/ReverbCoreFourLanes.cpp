// The core's runs on four lanes: SSE2, which every x86-64 processor has.
#include "ReverbCoreKernels.h"

namespace ember
{
void ReverbCore::processRunsFourLanes (const float* inL, const float* inR, float* outL, float* outR,
                                       int numSamples) noexcept
{
    processRuns<simd::Float4> (inL, inR, outL, outR, numSamples);
}
} // namespace ember
