// The reverb core's per-run work, written once for any lane width: ReverbCoreFourLanes.cpp
// builds it for four lanes (SSE2), ReverbCoreEightLanes.cpp for eight (AVX2 with FMA) and
// ReverbCoreSixteenLanes.cpp for sixteen (AVX-512F). Include nowhere else. The helpers sit in an
// unnamed namespace, so each build keeps its own.
#pragma once

#include "DecayFilterBank.h"
#include "InputDiffuser.h"
#include "ReverbCore.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace ember
{
namespace
{
constexpr float leftTaps[ReverbCore::numLines] { -1, 1, -1, -1, 1, 1, -1, 1, -1, -1, 1, -1, 1, -1, 1, 1 };
constexpr float rightTaps[ReverbCore::numLines] { -1, 1, -1, 1, -1, 1, 1, -1, 1, -1, 1, -1, -1, 1, -1, 1 };
constexpr float outputGain = 0.15f;
constexpr float allpassFeedback = ReverbCore::allpassFeedback;
constexpr float limiterKnee = 8.0f;

/** Sixteen lines' terms added as one fixed tree, with lanes running along time: sample by
        sample the same additions in the same order whatever the lane width. */
template <typename V, typename Term>
inline V lineTree (Term term) noexcept
{
    const auto quad = [&term] (int k) { return (term (k) + term (k + 8)) + (term (k + 4) + term (k + 12)); };
    return (quad (0) + quad (2)) + (quad (1) + quad (3));
}

/** Keeps |x| at most 8 as it is and bends larger values towards 16. */
template <typename V>
inline V softLimit (V x) noexcept
{
    const auto magnitude = abs (x);
    const auto excess = max (magnitude - V::broadcast (limiterKnee), V::broadcast (0.0f));
    const auto bent = min (magnitude, V::broadcast (limiterKnee))
                      + excess / (V::broadcast (1.0f) + excess * V::broadcast (1.0f / limiterKnee));
    return withSignOf (bent, x);
}

/** Lines by time to time by line and back, four by four: a run's samples in whole fours. */
template <std::size_t rows, std::size_t columns>
inline void transposeInto (const float (*from)[columns], float (*to)[rows], int usedRows, int usedColumns) noexcept
{
    for (std::size_t r = 0; r < (std::size_t) usedRows; r += 4)
        for (std::size_t c = 0; c < (std::size_t) usedColumns; c += 4)
        {
            auto a = simd::Float4::load (from[r] + c), b = simd::Float4::load (from[r + 1] + c);
            auto x = simd::Float4::load (from[r + 2] + c), y = simd::Float4::load (from[r + 3] + c);
            transpose (a, b, x, y);
            a.store (to[c] + r);
            b.store (to[c + 1] + r);
            x.store (to[c + 2] + r);
            y.store (to[c + 3] + r);
        }
}

constexpr std::uint16_t stagePolarity[InputDiffuser::numStages] { 0x9659, 0x5AC3, 0x3C96, 0xA56A };

/** Each stage's polarity word as sign factors, with the butterfly's 1/4 scaling folded in. */
struct StageSigns
{
    float factors[InputDiffuser::numStages][InputDiffuser::numChannels];

    constexpr StageSigns() noexcept : factors {}
    {
        for (int s = 0; s < InputDiffuser::numStages; ++s)
            for (int c = 0; c < InputDiffuser::numChannels; ++c)
                factors[s][c] = (stagePolarity[s] >> c) & 1 ? -0.25f : 0.25f;
    }
};
// Built by the compiler: a table filled when the library loads would run this file's
// wider instructions on every processor, before the lane check.
constexpr StageSigns stageSigns;

/** Copies between a run and a ring (never overlapping), a lane's width at a time: inline,
        as the runs are short (64 samples at most, one while gliding) and a call does not pay. */
template <typename V>
inline void copyFloats (const float* from, int n, float* to) noexcept
{
    int i = 0;
    for (; i + V::width <= n; i += V::width)
        V::loadUnaligned (from + i).storeUnaligned (to + i);
    for (; i < n; ++i)
        to[i] = from[i];
}

/** One pass of the 16-point butterfly over channel vectors: pairs at the given distance. */
template <int distance, typename V>
inline void butterflyPass (V* x) noexcept
{
    for (int start = 0; start < InputDiffuser::numChannels; start += 2 * distance)
        for (int k = start; k < start + distance; ++k)
        {
            const auto u = x[k], w = x[k + distance];
            x[k] = u + w;
            x[k + distance] = u - w;
        }
}

/** One topology-preserving one-pole low-pass step. */
template <typename V>
inline V lowPass (V x, V g, V& state) noexcept
{
    const auto s = state;
    const auto v = (x - s) * g;
    const auto lp = v + s;
    state = lp + v;
    return lp;
}
} // namespace

template <typename V>
void InputDiffuser::process (const float* inL, const float* inR, int numSamples, float (*out)[maxRun]) noexcept
{
    // The DC blocker: both sides in one loop and its states out of memory, as each is a chain
    // from sample to sample.
    auto lastInL = dcInput[0], lastInR = dcInput[1], lastOutL = dcOutput[0], lastOutR = dcOutput[1];
    for (int i = 0; i < numSamples; ++i)
    {
        lastOutL = inL[i] - lastInL + dcCoefficient * lastOutL;
        lastOutR = inR[i] - lastInR + dcCoefficient * lastOutR;
        lastInL = inL[i];
        lastInR = inR[i];
        out[0][i] = lastOutL;
        out[1][i] = lastOutR;
    }
    dcInput[0] = lastInL;
    dcInput[1] = lastInR;
    dcOutput[0] = lastOutL;
    dcOutput[1] = lastOutR;

    const auto length = mask + 1;
    if (! clearing.isAllClean (length))
        clearing.ensureClean (memory.data(), numChannels * numStages, stride, mask, write, reach);
    // The butterflies run in whole lanes: a run's last lanes may reach past its end, never used.
    const auto wholeLanes = (numSamples + V::width - 1) / V::width * V::width;
    const auto firstSpan = std::min (numSamples, length - write);
    for (int stage = 0; stage < numStages; ++stage)
    {
        // Every write of the run lands before any read: a delay of 0 reads the sample just written.
        for (int c = 0; c < numChannels; ++c)
        {
            auto* line = memory.data() + (size_t) (stage * numChannels + c) * (size_t) stride;
            const auto* from = out[stage == 0 ? c & 1 : c];
            copyFloats<V> (from, firstSpan, line + write);
            copyFloats<V> (from + firstSpan, numSamples - firstSpan, line);
        }

        // Each channel's delayed run: read in place where it does not wrap round its ring, sample
        // by sample between samples while the delays glide.
        const float* delayed[numChannels];
        for (int c = 0; c < numChannels; ++c)
        {
            const auto index = stage * numChannels + c;
            const auto* line = memory.data() + (size_t) index * (size_t) stride;
            delayed[c] = out[c];
            if (glidedRun == numSamples)
            {
                for (int t = 0; t < numSamples; ++t)
                {
                    const auto delay = delaysByTime[t][index];
                    const auto n = (int) delay;
                    const auto fraction = delay - (float) n;
                    auto value = line[(write + t - n) & mask];
                    if (fraction > 0.0f)
                        value += (line[(write + t - n - 1) & mask] - value) * fraction;
                    out[c][t] = value;
                }
                continue;
            }
            const auto read = (write - whole[index]) & mask;
            if (read + wholeLanes <= length)
            {
                delayed[c] = line + read;
                continue;
            }
            const auto first = std::min (numSamples, length - read);
            copyFloats<V> (line + read, first, out[c]);
            copyFloats<V> (line, numSamples - first, out[c] + first);
        }

        // The butterflies a lane's width of samples at a time: every distance is across channels.
        const auto* signs = stageSigns.factors[stage];
        for (int i = 0; i < numSamples; i += V::width)
        {
            V x[numChannels];
            for (int c = 0; c < numChannels; ++c)
                x[c] = V::loadUnaligned (delayed[c] + i) * V::broadcast (signs[c]);
            butterflyPass<1> (x);
            butterflyPass<2> (x);
            butterflyPass<4> (x);
            butterflyPass<8> (x);
            for (int c = 0; c < numChannels; ++c)
                x[c].store (out[c] + i);
        }
    }
    write = (write + numSamples) & mask;
    clearing.advance (numSamples, length);
    glidedRun = 0;
}

template <typename V>
void DecayFilterBank::processRun (float (*lines)[numLines], int numSamples, float glideCoefficient,
                                  bool& gliding) noexcept
{
    // Stage by stage over all groups of lines: independent dependency chains side by side
    // instead of one long chain per group. The states stay in registers through the run.
    constexpr int width = V::width, groups = numLines / width;
    constexpr auto count = static_cast<std::size_t> (groups);
    const auto gHigh = V::broadcast (g3500);
    const auto gLow = V::broadcast (g160);
    const auto one = V::broadcast (1.0f);

    V cross1[count], cross2[count], high1[count], high2[count], low1[count], low2[count];
    float* const stores[] {
        crossState1, crossState2, highShelfState1, highShelfState2, lowShelfState1, lowShelfState2
    };
    V* const states[] { cross1, cross2, high1, high2, low1, low2 };
    for (size_t s = 0; s < 6; ++s)
        for (int g = 0; g < groups; ++g)
            states[s][g] = V::load (stores[s] + width * g);

    for (int t = 0; t < numSamples; ++t)
    {
        if (gliding)
            gliding = glide (glideCoefficient);
        auto* x = lines[t];
        for (int g = 0; g < groups; ++g)
        {
            const auto i = width * g;
            const auto in = V::load (x + i);
            const auto low = lowPass (in, V::load (lowCrossover + i), cross1[g]);
            const auto rest = in - low;
            const auto mid = lowPass (rest, V::load (highCrossover + i), cross2[g]);
            const auto high = rest - mid;
            auto y = V::load (lowGain.current.data() + i) * low + V::load (midGain.current.data() + i) * mid
                     + V::load (highGain.current.data() + i) * high;

            // A factor of 1 leaves the signal as it is while the shelf states keep running.
            const auto highShelfFactor = V::load (highShelf.current.data() + i);
            for (auto* state : { &high1[g], &high2[g] })
            {
                const auto lp = lowPass (y, gHigh, *state);
                y = lp + highShelfFactor * (y - lp);
            }
            const auto lowShelfCut = one - V::load (lowShelf.current.data() + i);
            for (auto* state : { &low1[g], &low2[g] })
                y = y - lowPass (y, gLow, *state) * lowShelfCut;
            y.store (x + i);
        }
    }

    for (size_t s = 0; s < 6; ++s)
        for (int g = 0; g < groups; ++g)
            states[s][g].store (stores[s] + width * g);
}

template <typename V>
void ReverbCore::processRuns (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept
{
    for (int done = 0; done < numSamples;)
    {
        const auto n = planRun (numSamples - done);
        runGlides = delaysGliding;
        if (runGlides)
            glideDelaysOver (n);
        if (! lateClearing.isAllClean (lateLength))
            lateClearing.ensureClean (lateLines(), numLines, lateStride, lateMask, lateWrite, lateReach());
        diffuser.process<V> (inL + done, inR + done, n, diffusedByLine);
        runNetwork<V> (n, outL + done, outR + done);
        done += n;
    }
}

template <typename V>
void ReverbCore::runNetwork (int numSamples, float* outL, float* outR) noexcept
{
    readLateLines<V> (numSamples);

    transposeInto<maxRun, numLines> (byTime, byLine, numSamples, numLines);
    runAllpasses<V> (numSamples);
    writeOutputs<V> (numSamples, outL, outR);

    // The decay filters alone: their states are the only chain from sample to sample.
    transposeInto<numLines, maxRun> (byLine, byTime, numLines, numSamples);
    decayFilters.processRun<V> (byTime, numSamples, glide50, filtersGliding);
    transposeInto<maxRun, numLines> (byTime, filteredByLine, numSamples, numLines);

    feedBack<V> (numSamples);
    for (int j = 0; j < numLines; ++j)
        lastLineInputs[j] = byLine[j][numSamples - 1];
    writeLateLines (numSamples);
}

template <typename V>
void ReverbCore::writeOutputs (int numSamples, float* outL, float* outR) const noexcept
{
    // The taps of each side are signs: the same tree of sums for both, sample by sample.
    alignas (32) float left[maxRun], right[maxRun];
    const auto gain = V::broadcast (outputGain);
    for (int t = 0; t < numSamples; t += V::width)
    {
        const auto tap = [this, t] (const float* taps)
        { return [this, t, taps] (int line) { return V::load (byLine[line] + t) * V::broadcast (taps[line]); }; };
        (gain * lineTree<V> (tap (leftTaps))).store (left + t);
        (gain * lineTree<V> (tap (rightTaps))).store (right + t);
    }
    std::copy (left, left + numSamples, outL);
    std::copy (right, right + numSamples, outR);
}

template <typename V>
void ReverbCore::readLateLines (int numSamples) noexcept
{
    using I = typename simd::IntLanes<V>::type;
    constexpr int groups = numLines / V::width;
    const auto lowest = V::broadcast (1.0f), highest = V::broadcast ((float) (lateLength - 4));
    const auto one = V::broadcast (1.0f), half = V::broadcast (0.5f);
    const auto mask = I::broadcast (lateMask), oneSample = I::broadcast (1);
    auto* memory = lateLines();
    for (int i = 0; i < numLines; ++i)
        memory[lateRows[i] - 1] = memory[lateRows[i] + lateMask];

    // The interpolators' states stay in registers through the run.
    V state[static_cast<std::size_t> (groups)];
    for (int g = 0; g < groups; ++g)
        state[g] = V::load (interpolationState + g * V::width);

    for (int t = 0; t < numSamples; ++t)
    {
        stepFreeze();
        modulation.advance();
        if (depthGliding)
            depthGliding = modulationDepth.step (glide50);
        const auto* lengths = runGlides ? lateByTime[t] : lateLengths.current.data();
        alignas (32) float wander[numLines];
        modulation.values (wander);
        const auto depth = V::broadcast (modulationDepth.current[0]);
        const auto fade = V::broadcast (freezeFade);
        const auto write = I::broadcast ((lateWrite + t) & lateMask);
        for (int g = 0; g < groups; ++g)
        {
            const auto i = g * V::width;
            const auto frozen = V::load (frozenPositions + i);
            auto p = V::load (lengths + i) + V::load (wander + i) * depth + depth + one;
            if (freezeFade >= 1.0f)
                p = frozen; // whole samples exactly: the interpolation becomes a plain delay
            else if (freezeFade > 0.0f)
                p = p + (frozen - p) * fade;
            p = min (max (p, lowest), highest);
            p.store (readPositions + i);

            // First-order allpass interpolation: flat in level, so a frozen loop keeps its energy.
            const auto k = truncate (p - half);
            const auto f = p - k;
            const auto eta = (one - f) / (one + f);
            const auto newer = (write - I::truncated (k) - oneSample) & mask;
            V olderSample, newerSample;
            V::gatherPairs (memory, I::load (lateRows + i) + newer - oneSample, olderSample, newerSample);

            // The recursion runs across samples, not lines, so the lines go side by side.
            state[g] = (newerSample - state[g]) * eta + olderSample;
            state[g].store (byTime[t] + i);
        }
    }
    for (int g = 0; g < groups; ++g)
        state[g].store (interpolationState + g * V::width);
}

template <typename V>
void ReverbCore::runAllpasses (int numSamples) noexcept
{
    for (int set = 0; set < 2; ++set)
    {
        const auto& delays = set == 0 ? allpassA.current : allpassB.current;
        for (int line = 0; line < numLines; ++line)
        {
            auto* ring = allpassMemory.data() + allpassRows[set * numLines + line];
            // Settled delays are whole samples.
            if (runGlides)
                runGlidingAllpass (ring, set * numLines + line, byLine[line], numSamples);
            else
                runWholeAllpass<V> (ring, (int) delays[(size_t) line], byLine[line], numSamples);
        }
    }
    allpassWrite = (allpassWrite + numSamples) % allpassLength;
}

template <typename V>
void ReverbCore::runWholeAllpass (float* ring, int delay, float* x, int numSamples) const noexcept
{
    const auto g = V::broadcast (allpassFeedback);
    auto write = allpassWrite;
    for (int t = 0; t < numSamples;)
    {
        const auto read = write >= delay ? write - delay : write - delay + allpassLength;
        const auto span = std::min ({ numSamples - t, allpassLength - write, allpassLength - read });
        auto* w = ring + write;
        const auto* r = ring + read;
        auto* s = x + t;
        int j = 0;
        // A lane's width of samples at a time when they are all older than those being written.
        if (delay >= V::width)
            for (; j + V::width <= span; j += V::width)
            {
                const auto delayed = V::loadUnaligned (r + j);
                const auto v = V::loadUnaligned (s + j) + delayed * g;
                v.storeUnaligned (w + j);
                (delayed - v * g).storeUnaligned (s + j);
            }
        for (; j < span; ++j)
        {
            const auto delayed = r[j];
            const auto v = s[j] + delayed * allpassFeedback;
            w[j] = v;
            s[j] = delayed - v * allpassFeedback;
        }
        t += span;
        write += span;
        if (write == allpassLength)
            write = 0;
    }
}

template <typename V>
void ReverbCore::feedBack (int numSamples) noexcept
{
    // The input gain of each sample; while it is below 1 (frozen or on the way) the decay filters
    // are bypassed by as much, their states still running.
    alignas (32) float gains[maxRun] {};
    for (int t = 0; t < numSamples; ++t)
    {
        const auto bypass = 1.0f - inputGain;
        if (bypass > 0.0f)
            for (int j = 0; j < numLines; ++j)
            {
                auto& y = filteredByLine[j][t];
                y = bypass >= 1.0f ? byLine[j][t] : y + (byLine[j][t] - y) * bypass;
            }
        if (inputGain < inputGainTarget)
            inputGain = std::min (inputGain + inputGainStep, inputGainTarget);
        else if (inputGain > inputGainTarget)
            inputGain = std::max (inputGain - inputGainStep, inputGainTarget);
        gains[t] = inputGain;
    }

    // Line j takes the output of line (9 - 3j) mod 16, less an eighth of all the lines' sum
    // (a Householder reflection): every line spreads over all others.
    for (int t = 0; t < numSamples; t += V::width)
    {
        const auto reflection =
            V::broadcast (0.125f) * lineTree<V> ([this, t] (int line) { return V::load (filteredByLine[line] + t); });
        const auto gain = V::load (gains + t);
        for (int j = 0; j < numLines; ++j)
        {
            const auto* permuted = filteredByLine[(9 - 3 * j + 48) & 15];
            softLimit (V::load (diffusedByLine[j] + t) * gain + (V::load (permuted + t) - reflection))
                .store (byLine[j] + t);
        }
    }
}
} // namespace ember
