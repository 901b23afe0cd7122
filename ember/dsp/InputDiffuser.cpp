#include "InputDiffuser.h"

#include "DspMath.h"
#include "Simd.h"

#include <algorithm>
#include <cstdint>

namespace ember
{
using simd::Float4;

namespace
{
    constexpr float delayTableMs[InputDiffuser::numStages][InputDiffuser::numChannels] {
        { 3.1f, 26.3f, 11.7f, 37.9f, 19.3f, 6.7f, 31.1f, 15.1f, 23.9f, 1.7f, 34.3f, 9.1f, 28.7f, 17.3f, 36.1f, 13.3f },
        { 9.7f, 1.3f, 17.9f, 5.3f, 13.1f, 19.7f, 3.7f, 7.9f, 15.7f, 11.3f, 0.9f, 18.7f, 6.1f, 14.3f, 2.5f, 10.1f },
        { 4.3f, 8.9f, 0.7f, 6.1f, 2.3f, 9.9f, 7.3f, 1.9f, 5.7f, 3.1f, 9.3f, 0.3f, 7.9f, 4.9f, 1.3f, 6.7f },
        { 2.1f, 0.5f, 4.7f, 3.3f, 1.1f, 4.1f, 2.9f, 0.2f, 3.7f, 1.5f, 4.9f, 2.5f, 0.8f, 3.9f, 1.9f, 4.4f },
    };
    constexpr std::uint16_t stagePolarity[InputDiffuser::numStages] { 0x9659, 0x5AC3, 0x3C96, 0xA56A };

    /** Each stage's polarity word as sign factors, with the butterfly's 1/4 scaling folded in. */
    struct StageSigns
    {
        float factors[InputDiffuser::numStages][InputDiffuser::numChannels];

        StageSigns() noexcept
        {
            for (int s = 0; s < InputDiffuser::numStages; ++s)
                for (int c = 0; c < InputDiffuser::numChannels; ++c)
                    factors[s][c] = (stagePolarity[s] >> c) & 1 ? -0.25f : 0.25f;
        }
    };
    const StageSigns stageSigns;

    /** A plain copy: runs are short (one sample while gliding), too short for memcpy to pay. */
    inline void copyFloats (const float* from, int n, float* to) noexcept
    {
        int i = 0;
        for (; i + 4 <= n; i += 4)
            Float4::loadUnaligned (from + i).storeUnaligned (to + i);
        for (; i < n; ++i)
            to[i] = from[i];
    }

    /** One pass of the 16-point butterfly over channel vectors: pairs at the given distance. */
    template <int distance>
    inline void butterflyPass (Float4* x) noexcept
    {
        for (int start = 0; start < InputDiffuser::numChannels; start += 2 * distance)
            for (int k = start; k < start + distance; ++k)
            {
                const auto u = x[k], w = x[k + distance];
                x[k] = u + w;
                x[k + distance] = u - w;
            }
    }
} // namespace

void InputDiffuser::prepare (double sampleRate, float maxSize)
{
    msToSamples = 0.001 * sampleRate;
    const auto length = powerOfTwoAbove ((int) std::ceil (std::min (maxSize, 1.3f) * 38.0 * msToSamples) + 5);
    mask = length - 1;
    stride = ringStride (length);
    memory.assign ((size_t) stride * numChannels * numStages, 0.0f);
    dcCoefficient = (float) (1.0 - 43.9823 / sampleRate);
    reset();
}

void InputDiffuser::reset() noexcept
{
    std::fill (memory.begin(), memory.end(), 0.0f);
    write = 0;
    dcInput[0] = dcInput[1] = dcOutput[0] = dcOutput[1] = 0.0f;
}

void InputDiffuser::setTargets (double size, double diffusion) noexcept
{
    const auto scale = std::min (size, 1.3) * std::clamp (diffusion, 0.0, 1.0);
    for (size_t s = 0; s < numStages; ++s)
        for (size_t c = 0; c < numChannels; ++c)
            delays.target[s * numChannels + c] = std::min ((float) roundHalfAway (scale * delayTableMs[s][c] * msToSamples), (float) (mask - 1));
}

void InputDiffuser::jumpToTargets() noexcept
{
    delays.jumpToTarget();
    refreshWholeDelays();
}

bool InputDiffuser::glide (float coefficient) noexcept
{
    const auto moving = delays.step (coefficient);
    refreshWholeDelays();
    return moving;
}

void InputDiffuser::refreshWholeDelays() noexcept
{
    allWhole = true;
    int longest = 0;
    for (size_t i = 0; i < numChannels * numStages; ++i)
    {
        whole[i] = (int) delays.current[i];
        allWhole = allWhole && (float) whole[i] == delays.current[i];
        longest = std::max (longest, whole[i]);
    }
    // A fractional delay reads one sample further back.
    safeRun = allWhole ? std::max (1, mask + 1 - longest) : 1;
}

void InputDiffuser::process (const float* inL, const float* inR, int numSamples, float (*out)[maxRun]) noexcept
{
    const float* in[2] { inL, inR };
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < numSamples; ++i)
        {
            out[side][i] = in[side][i] - dcInput[side] + dcCoefficient * dcOutput[side];
            dcInput[side] = in[side][i];
            dcOutput[side] = out[side][i];
        }
    for (int c = 2; c < numChannels; ++c)
        copyFloats (out[c & 1], numSamples, out[c]);

    const auto length = mask + 1;
    // Copies n samples between a ring and a flat buffer, wrapping once at most.
    const auto ringSpan = [length] (int start, int n, auto&& copy) {
        const auto first = std::min (n, length - start);
        copy (start, 0, first);
        if (first < n)
            copy (0, first, n - first);
    };

    for (int stage = 0; stage < numStages; ++stage)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            const auto index = stage * numChannels + c;
            auto* line = memory.data() + (size_t) index * (size_t) stride;
            auto* samples = out[c];
            // Every write of the run lands before any read: a delay of 0 reads the sample just written.
            ringSpan (write, numSamples, [&] (int ring, int flat, int n) { copyFloats (samples + flat, n, line + ring); });
            ringSpan ((write - whole[index]) & mask, numSamples,
                      [&] (int ring, int flat, int n) { copyFloats (line + ring, n, samples + flat); });

            // While gliding a delay falls between samples: runs are then one sample long.
            const auto fraction = delays.current[(size_t) index] - (float) whole[index];
            if (fraction > 0.0f)
                samples[0] += (line[(write - whole[index] - 1) & mask] - samples[0]) * fraction;
        }

        // The butterflies four samples at a time: every distance is across channels.
        const auto* signs = stageSigns.factors[stage];
        for (int i = 0; i < numSamples; i += 4)
        {
            Float4 x[numChannels];
            for (int c = 0; c < numChannels; ++c)
                x[c] = Float4::load (out[c] + i) * Float4::broadcast (signs[c]);
            butterflyPass<1> (x);
            butterflyPass<2> (x);
            butterflyPass<4> (x);
            butterflyPass<8> (x);
            for (int c = 0; c < numChannels; ++c)
                x[c].store (out[c] + i);
        }
    }
    write = (write + numSamples) & mask;
}
} // namespace ember
