/*
 * Sets up the diffuser's delay memory and steers its 64 delay times. setTargets turns size and
 * diffusion into whole-sample targets, and glideOver records the gliding delays for each sample of
 * the next run. After each change refreshWholeDelays works out how long a run may be and how far
 * back it reads.
 */
#include "InputDiffuser.h"

#include "DspMath.h"

#include <algorithm>
#include <cstdint>

namespace ember
{
namespace
{
constexpr float delayTableMs[InputDiffuser::numStages][InputDiffuser::numChannels] {
    { 3.1f, 26.3f, 11.7f, 37.9f, 19.3f, 6.7f, 31.1f, 15.1f, 23.9f, 1.7f, 34.3f, 9.1f, 28.7f, 17.3f, 36.1f, 13.3f },
    { 9.7f, 1.3f, 17.9f, 5.3f, 13.1f, 19.7f, 3.7f, 7.9f, 15.7f, 11.3f, 0.9f, 18.7f, 6.1f, 14.3f, 2.5f, 10.1f },
    { 4.3f, 8.9f, 0.7f, 6.1f, 2.3f, 9.9f, 7.3f, 1.9f, 5.7f, 3.1f, 9.3f, 0.3f, 7.9f, 4.9f, 1.3f, 6.7f },
    { 2.1f, 0.5f, 4.7f, 3.3f, 1.1f, 4.1f, 2.9f, 0.2f, 3.7f, 1.5f, 4.9f, 2.5f, 0.8f, 3.9f, 1.9f, 4.4f },
};
} // namespace

void InputDiffuser::prepare (double sampleRate, float maxSize)
{
    msToSamples = 0.001 * sampleRate;
    // The 38 must stay above the longest table entry, 37.9 ms. At 44.1 kHz and the full 1.3 this
    // asks for 2184 samples, so the ring holds 4096.
    const auto length = powerOfTwoAbove ((int) std::ceil (std::min (maxSize, 1.3f) * 38.0 * msToSamples) + 5);
    mask = length - 1;
    stride = ringStride (length);
    memory.assign ((size_t) stride * numChannels * numStages, 0.0f);
    dcCoefficient = (float) (1.0 - 43.9823 / sampleRate);
    reset();
    // Must follow reset, which marks the rings dirty: assign has just zeroed them.
    clearing.markAllClean (length);
}

void InputDiffuser::reset() noexcept
{
    clearing.markDirty(); // cleared as far back as the delays reach, run by run
    write = 0;
    dcInput[0] = dcInput[1] = dcOutput[0] = dcOutput[1] = 0.0f;
}

void InputDiffuser::setTargets (double size, double diffusion) noexcept
{
    // At size 1, diffusion 0.5 and 44.1 kHz, the 3.1 ms delay becomes 68 samples.
    const auto scale = std::min (size, 1.3) * std::clamp (diffusion, 0.0, 1.0);
    for (size_t s = 0; s < numStages; ++s)
        for (size_t c = 0; c < numChannels; ++c)
            delays.target[s * numChannels + c] =
                std::min ((float) roundHalfAway (scale * delayTableMs[s][c] * msToSamples), (float) (mask - 1));
    refreshWholeDelays(); // the run limit covers the way to the new targets
}

void InputDiffuser::jumpToTargets() noexcept
{
    delays.jumpToTarget();
    refreshWholeDelays();
}

bool InputDiffuser::glideOver (int numSamples, float coefficient) noexcept
{
    bool moving = false;
    for (int t = 0; t < numSamples; ++t)
    {
        moving = delays.step (coefficient);
        // One row per sample, so numSamples must not exceed maxRun.
        std::copy (delays.current.begin(), delays.current.end(), delaysByTime[t]);
    }
    glidedRun = numSamples;
    refreshWholeDelays();
    return moving;
}

void InputDiffuser::refreshWholeDelays() noexcept
{
    float longest = 0.0f;
    for (size_t i = 0; i < numDelays; ++i)
    {
        whole[i] = (int) delays.current[i];
        // Counting both glide stages and the target covers every delay still to come on the way.
        longest = std::max ({ longest, delays.current[i], delays.stage1[i], delays.target[i] });
    }
    // A delay between samples reads one sample further back.
    safeRun = std::max (1, mask + 1 - (int) std::ceil (longest));
    reach = (int) std::ceil (longest) + 2;
}
} // namespace ember
