/*
 * Delays each side's input by the predelay for the late output and sums eight further taps of the
 * same delay line for the early output. Each block is written to both lines first, then read back.
 * With predelay and spacing settled, a tap's delay is constant and the whole run is summed in
 * vectors; while either glides, delays are worked out anew for each sample. Preparing must come
 * first, as it sizes the lines and sets the delay limit that both paths clamp to.
 */
#include "EarlyReflections.h"

#include "Simd.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace ember
{
namespace
{
struct Tap
{
    float ms, gain;
};
// One row per side, with different times so the two sides' reflections differ. Times are at
// spacing 1 and count from just after the predelay; gains shrink as times grow.
constexpr Tap taps[2][8] { { { 5.9f, 0.80f },
                             { 8.5f, -0.77f },
                             { 20.0f, -0.65f },
                             { 25.2f, 0.60f },
                             { 29.1f, 0.56f },
                             { 35.5f, -0.51f },
                             { 53.7f, 0.37f },
                             { 66.8f, -0.29f } },
                           { { 4.3f, -0.82f },
                             { 12.5f, 0.73f },
                             { 21.7f, 0.64f },
                             { 26.5f, -0.60f },
                             { 49.7f, 0.40f },
                             { 55.5f, -0.36f },
                             { 62.4f, -0.32f },
                             { 66.3f, 0.30f } } };
constexpr float earlyGain = 0.35f;

/** out[j] = the sum of every tap's sample j, four samples at a time. */
void sumTaps (const PredelayLine::Tap* reads, int count, int numSamples, float* out) noexcept
{
    using simd::Float4;
    int j = 0;
    // Each output needs x[j - 2] to x[j + 1], so neighbouring loads overlap and must be unaligned.
    // A run of 10 takes two vector steps, then the scalar loop finishes samples 8 and 9.
    for (; j + 4 <= numSamples; j += 4)
    {
        auto sum = Float4::broadcast (0.0f);
        for (int t = 0; t < count; ++t)
        {
            const auto& r = reads[t];
            const auto* x = r.x + j;
            const auto newer = Float4::broadcast (r.newer) * Float4::loadUnaligned (x + 1)
                               + Float4::broadcast (r.at) * Float4::loadUnaligned (x);
            const auto older = Float4::broadcast (r.older) * Float4::loadUnaligned (x - 1)
                               + Float4::broadcast (r.oldest) * Float4::loadUnaligned (x - 2);
            sum = sum + (newer + older);
        }
        sum.storeUnaligned (out + j);
    }
    for (; j < numSamples; ++j)
    {
        float sum = 0.0f;
        for (int t = 0; t < count; ++t)
        {
            const auto& r = reads[t];
            // Adds in the same order as the vector loop, so a sample's rounding does not hinge on
            // which loop handles it.
            sum += (r.newer * r.x[j + 1] + r.at * r.x[j]) + (r.older * r.x[j - 1] + r.oldest * r.x[j - 2]);
        }
        out[j] = sum;
    }
}
} // namespace

void EarlyReflections::prepare (double sampleRate)
{
    for (auto& line : lines)
        line.prepare (PredelayLine::lengthFor (sampleRate));
    // A run writes all its samples before it reads: the oldest read must still be in the ring.
    highestDelay = (float) (lines[0].size() - 4 - maxRun);
    samplesPerMs = (float) (sampleRate * 0.001);
    // One-pole coefficient for a 20 ms time constant: at 48 kHz that is 960 samples, giving about
    // 0.00104 per sample.
    coefficient = (float) (1.0 - std::exp (-1.0 / (0.02 * sampleRate)));
}

void EarlyReflections::reset() noexcept
{
    for (auto& line : lines)
        line.reset();
}

void EarlyReflections::setTargets (float predelaySamples, float newSpacing, bool jump) noexcept
{
    // Without a jump only the targets move, and the next blocks glide towards them.
    if (jump)
    {
        predelay.jumpTo (predelaySamples);
        spacing.jumpTo (newSpacing);
    }
    else
    {
        predelay.target = predelaySamples;
        spacing.target = newSpacing;
    }
}

// Overwrites all four outputs. numSamples must not exceed maxRun, the room that highestDelay
// leaves in the ring.
void EarlyReflections::process (const float* inL, const float* inR, const float* level, int numSamples, float* lateL,
                                float* lateR, float* earlyL, float* earlyR) noexcept
{
    const float* in[2] { inL, inR };
    float* late[2] { lateL, lateR };
    float* early[2] { earlyL, earlyR };
    for (int side = 0; side < 2; ++side)
        lines[side].writeRun (in[side], numSamples);

    // One unsettled value sends the whole block down the per-sample path, even if it settles
    // partway through.
    if (! predelay.isSettled() || ! spacing.isSettled())
    {
        processGliding (level, numSamples, late, early);
        return;
    }

    const auto pd = predelay.target, es = spacing.target;
    const auto lateDelay = std::clamp (pd, 1.0f, highestDelay);
    // Lets a block with no early level skip all sixteen taps; the late output is still read.
    const auto anyLevel = std::any_of (level, level + numSamples, [] (float x) { return x > 0.0f; });
    for (int side = 0; side < 2; ++side)
    {
        const auto lateTap = lines[side].tapForRun (lateDelay, 1.0f, numSamples);
        sumTaps (&lateTap, 1, numSamples, late[side]);

        if (! anyLevel || es <= 0.0f)
        {
            std::fill (early[side], early[side] + numSamples, 0.0f);
            continue;
        }
        const auto tapSpacing = es * samplesPerMs;
        PredelayLine::Tap reads[std::size (taps[0])];
        for (size_t t = 0; t < std::size (reads); ++t)
        {
            // At 48 kHz, spacing 1 and no predelay, the 5.9 ms tap reads 1 + 283.2 = 284.2 samples
            // back. Taps beyond highestDelay all land on that limit.
            const auto delay = std::clamp (pd + 1.0f + taps[side][t].ms * tapSpacing, 1.0f, highestDelay);
            reads[t] = lines[side].tapForRun (delay, taps[side][t].gain, numSamples);
        }
        sumTaps (reads, (int) std::size (reads), numSamples, early[side]);
        // The level applies per sample, after the sum; zero or below gives exact silence.
        for (int j = 0; j < numSamples; ++j)
            early[side][j] = level[j] > 0.0f ? early[side][j] * (level[j] * earlyGain) : 0.0f;
    }
}

void EarlyReflections::processGliding (const float* level, int numSamples, float* late[2], float* early[2]) noexcept
{
    for (int j = 0; j < numSamples; ++j)
    {
        // The whole run is already in the line, so sample j has this many newer ones behind it: 63
        // for the first of 64, 0 for the last.
        const auto later = numSamples - 1 - j;
        // Both glides advance once per sample, outside the side loop and whatever the level, so
        // the sides share the same delays and silence does not stall a glide.
        const auto pd = predelay.next (coefficient);
        const auto es = spacing.next (coefficient);
        const auto lateDelay = std::clamp (pd, 1.0f, highestDelay);
        for (int side = 0; side < 2; ++side)
        {
            late[side][j] = lines[side].read (lateDelay, later);
            float sum = 0.0f;
            if (level[j] > 0.0f && es > 0.0f)
            {
                const auto tapSpacing = es * samplesPerMs;
                for (const auto& tap : taps[side])
                    sum += tap.gain
                           * lines[side].read (std::clamp (pd + 1.0f + tap.ms * tapSpacing, 1.0f, highestDelay), later);
                sum *= level[j] * earlyGain;
            }
            early[side][j] = sum;
        }
    }
}
} // namespace ember
