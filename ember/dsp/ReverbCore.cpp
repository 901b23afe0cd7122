#include "ReverbCore.h"

#include "DecaySolver.h"
#include "DspMath.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace ember
{
using simd::Float4;
using simd::Int4;

namespace
{
    constexpr float lateTableMs[ReverbCore::numLines] { 29.3f, 31.9f, 34.7f, 37.3f, 39.7f, 42.1f, 44.9f, 47.3f,
                                                        50.3f, 53.1f, 56.9f, 59.3f, 62.9f, 66.1f, 70.3f, 73.9f };
    constexpr float allpassATableMs[ReverbCore::numLines] { 4.3f, 5.9f, 3.7f, 6.7f, 5.3f, 7.9f, 4.9f, 7.1f,
                                                            4.1f, 6.1f, 3.9f, 6.9f, 5.1f, 7.7f, 4.7f, 7.3f };
    constexpr float allpassBTableMs[ReverbCore::numLines] { 1.9f, 2.3f, 2.9f, 1.3f, 3.1f, 1.7f, 2.7f, 1.1f,
                                                            2.1f, 2.5f, 3.3f, 1.5f, 3.5f, 1.8f, 2.6f, 1.2f };
    constexpr float leftTaps[ReverbCore::numLines] { -1, 1, -1, -1, 1, 1, -1, 1, -1, -1, 1, -1, 1, -1, 1, 1 };
    constexpr float rightTaps[ReverbCore::numLines] { -1, 1, -1, 1, -1, 1, 1, -1, 1, -1, 1, -1, -1, 1, -1, 1 };
    constexpr float outputGain = 0.15f;
    constexpr float allpassFeedback = 0.4f;
    constexpr float limiterKnee = 8.0f;

    struct BandGains
    {
        double low, mid, high;
    };

    /** What one pass round a loop of loopSeconds must keep in each band for the settings' times. */
    BandGains bandGainsFor (const CoreSettings& s, double loopSeconds) noexcept
    {
        const auto decay = (double) s.decay;
        return { bandGain (loopSeconds, decay * s.lowDecayFactor), bandGain (loopSeconds, decay),
                 bandGain (loopSeconds, decay * s.highDecayFactor) };
    }

    /** Keeps |x| at most 8 as it is and bends larger values towards 16. */
    inline Float4 softLimit (Float4 x) noexcept
    {
        const auto magnitude = abs (x);
        const auto excess = max (magnitude - Float4::broadcast (limiterKnee), Float4::broadcast (0.0f));
        const auto bent = min (magnitude, Float4::broadcast (limiterKnee))
                          + excess / (Float4::broadcast (1.0f) + excess * Float4::broadcast (1.0f / limiterKnee));
        return withSignOf (bent, x);
    }

    /** Lines by time to time by line and back, four by four: a run's samples in whole fours. */
    template <std::size_t rows, std::size_t columns>
    inline void transposeInto (const float (*from)[columns], float (*to)[rows], int usedRows, int usedColumns) noexcept
    {
        for (std::size_t r = 0; r < (std::size_t) usedRows; r += 4)
            for (std::size_t c = 0; c < (std::size_t) usedColumns; c += 4)
            {
                auto a = Float4::load (from[r] + c), b = Float4::load (from[r + 1] + c);
                auto x = Float4::load (from[r + 2] + c), y = Float4::load (from[r + 3] + c);
                transpose (a, b, x, y);
                a.store (to[c] + r);
                b.store (to[c + 1] + r);
                x.store (to[c + 2] + r);
                y.store (to[c + 3] + r);
            }
    }
} // namespace

ReverbCore::ReverbCore()
{
    prepare (44100.0, 0.0f);
}

void ReverbCore::prepare (double newSampleRate, float maxSize)
{
    sampleRate = newSampleRate;
    const auto msToSamples = 0.001 * sampleRate;

    lateLength = powerOfTwoAbove ((int) std::ceil ((maxSize * 73.9 + 20.0) * msToSamples) + 3);
    lateMask = lateLength - 1;
    lateStride = ringStride (lateLength);
    lateMemory.assign ((size_t) lateStride * numLines, 0.0f);

    allpassLength = std::max (3, (int) std::ceil (std::min (maxSize, 1.0f) * 7.9 * msToSamples) + 2);
    allpassStride = ringStride (allpassLength);
    allpassMemory.assign ((size_t) allpassStride * numLines * 2, 0.0f);

    for (int i = 0; i < numLines; ++i)
        lateRows[i] = i * lateStride;
    for (int i = 0; i < 2 * numLines; ++i)
        allpassRows[i] = i * allpassStride;

    diffuser.prepare (sampleRate, maxSize);
    decayFilters.prepare (sampleRate);
    modulation.prepare (sampleRate);
    glide150 = (float) (1.0 - std::exp (-1.0 / (0.15 * sampleRate)));
    glide50 = (float) (1.0 - std::exp (-1.0 / (0.05 * sampleRate)));
    freezeFadeCoefficient = (float) (1.0 - std::exp (-1.0 / (0.3 * sampleRate)));
    inputGainStep = (float) (1.0 / (0.02 * sampleRate));

    snapPending = true;
    computeTargets();
    clearState();
    jumpToTargets();
}

void ReverbCore::reset() noexcept
{
    std::fill (lateMemory.begin(), lateMemory.end(), 0.0f);
    std::fill (allpassMemory.begin(), allpassMemory.end(), 0.0f);
    diffuser.reset();
    modulation.reset();
    clearState();
    jumpToTargets();
}

void ReverbCore::clearState() noexcept
{
    lateWrite = allpassWrite = 0;
    decayFilters.reset();
    std::fill (std::begin (interpolationState), std::end (interpolationState), 0.0f);
    std::fill (std::begin (lastLineInputs), std::end (lastLineInputs), 0.0f);
    freezeFade = 0.0f;
    wasFrozen = false;
}

void ReverbCore::jumpToTargets() noexcept
{
    lateLengths.jumpToTarget();
    allpassA.jumpToTarget();
    allpassB.jumpToTarget();
    diffuser.jumpToTargets();
    modulationDepth.jumpToTarget();
    decayFilters.jumpToTargets();
    inputGain = inputGainTarget;
    delaysGliding = depthGliding = filtersGliding = false;
}

void ReverbCore::setSettings (const CoreSettings& newSettings)
{
    settings = newSettings;
    computeTargets();
    if (snapPending)
    {
        snapPending = false;
        jumpToTargets();
        return;
    }
    delaysGliding = ! (lateLengths.isSettled() && allpassA.isSettled() && allpassB.isSettled() && diffuser.isSettled());
    depthGliding = ! modulationDepth.isSettled();
    filtersGliding = ! decayFilters.isSettled();
}

void ReverbCore::computeTargets()
{
    for (size_t i = 0; i < numLines; ++i)
    {
        const auto delays = loopDelays (settings, sampleRate, (int) i);
        lateLengths.target[i] = delays.late;
        allpassA.target[i] = std::min (delays.allpassA, (float) (allpassLength - 2));
        allpassB.target[i] = std::min (delays.allpassB, (float) (allpassLength - 2));
    }
    modulationDepth.target[0] = loopDelays (settings, sampleRate, 0).modulation; // one depth for every line
    diffuser.setTargets (settings.size, settings.diffusion);

    inputGainTarget = settings.freeze ? 0.0f : 1.0f;
    if (settings.freeze && ! wasFrozen)
        for (size_t i = 0; i < numLines; ++i)
            frozenPositions[i] = (float) roundHalfAway ((double) modulationDepth.current[0] + lateLengths.current[i] + 1.0);
    wasFrozen = settings.freeze;

    decayFilters.setCrossovers (sampleRate, settings.lowCrossover, settings.highCrossover);
    const DecaySpectrum spectrum (sampleRate, settings.lowCrossover, settings.highCrossover);
    double gainsLow[numLines], gainsMid[numLines], gainsHigh[numLines];
    for (size_t i = 0; i < numLines; ++i)
    {
        const LoopDelays delays { lateLengths.target[i], modulationDepth.target[0], allpassA.target[i], allpassB.target[i] };
        loopSeconds[i] = delays.seconds (sampleRate);
        const auto gains = bandGainsFor (settings, loopSeconds[i]);
        gainsLow[i] = gains.low;
        gainsMid[i] = gains.mid;
        gainsHigh[i] = gains.high;
    }
    // All sixteen at once: the same filters as one by one, at a fraction of the time.
    DecayFilterSetting solved[numLines];
    solveDecayFilters (spectrum, gainsLow, gainsMid, gainsHigh, numLines, solved);
    for (size_t i = 0; i < numLines; ++i)
    {
        decayFilters.lowGain.target[i] = solved[i].low;
        decayFilters.midGain.target[i] = solved[i].mid;
        decayFilters.highGain.target[i] = solved[i].high;
        decayFilters.lowShelf.target[i] = solved[i].lowShelf;
        decayFilters.highShelf.target[i] = solved[i].highShelf;
    }
}

ReverbCore::LoopDelays ReverbCore::loopDelays (const CoreSettings& s, double rate, int line) noexcept
{
    const auto i = (size_t) line;
    const auto msToSamples = 0.001 * rate;
    const auto size = (double) s.size;
    const auto allpassScale = std::min (size, 1.0);
    return { (float) (lateTableMs[i] * size * msToSamples),
             (float) (std::max (0.0002, s.modulationDepth * 0.0012) * rate),
             std::max (1.0f, (float) roundHalfAway (allpassScale * allpassATableMs[i] * msToSamples)),
             std::max (1.0f, (float) roundHalfAway (allpassScale * allpassBTableMs[i] * msToSamples)) };
}

DecayFilterSetting ReverbCore::decayFilterFor (const DecaySpectrum& spectrum, const CoreSettings& s, double loop) noexcept
{
    const auto gains = bandGainsFor (s, loop);
    return solveDecayFilter (spectrum, gains.low, gains.mid, gains.high);
}

DecayFilterSetting ReverbCore::getDecayFilterTarget (int line) const noexcept
{
    const auto i = (size_t) line;
    return { decayFilters.lowGain.target[i], decayFilters.midGain.target[i], decayFilters.highGain.target[i],
             decayFilters.lowShelf.target[i], decayFilters.highShelf.target[i] };
}

void ReverbCore::glideDelays() noexcept
{
    bool moving = false;
    moving |= lateLengths.step (glide150);
    moving |= allpassA.step (glide150);
    moving |= allpassB.step (glide150);
    moving |= diffuser.glide (glide150);
    delaysGliding = moving;
}

int ReverbCore::longestRun() const noexcept
{
    if (delaysGliding)
        return 1;
    // A read sits at least its line length plus one sample behind the write (a frozen one at its
    // frozen position), so a run this long reads nothing it writes itself.
    const auto frozen = settings.freeze || freezeFade > 0.0f;
    auto nearest = (float) maxRun;
    for (int i = 0; i < numLines; ++i)
    {
        nearest = std::min (nearest, lateLengths.current[(size_t) i]);
        if (frozen)
            nearest = std::min (nearest, frozenPositions[i] - 1.0f);
    }
    return std::min ((int) std::max (nearest, 1.0f), diffuser.longestRun());
}

void ReverbCore::processBlock (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept
{
    for (int done = 0; done < numSamples;)
    {
        if (delaysGliding)
            glideDelays();
        const auto n = std::min (numSamples - done, longestRun());
        diffuser.process (inL + done, inR + done, n, byLine);
        transposeInto<numLines, maxRun> (byLine, diffusedByTime, numLines, n);
        runNetwork (n, outL + done, outR + done);
        done += n;
    }
}

void ReverbCore::runNetwork (int numSamples, float* outL, float* outR) noexcept
{
    for (int t = 0; t < numSamples; ++t)
    {
        stepFreeze();
        modulation.advance();
        if (depthGliding)
            depthGliding = modulationDepth.step (glide50);
        readLateLines ((lateWrite + t) & lateMask, byTime[t]);
    }

    transposeInto<maxRun, numLines> (byTime, byLine, numSamples, numLines);
    runAllpasses (numSamples);
    transposeInto<numLines, maxRun> (byLine, byTime, numLines, numSamples);

    for (int t = 0; t < numSamples; ++t)
    {
        const auto* a = byTime[t];
        float left = 0.0f, right = 0.0f;
        for (int i = 0; i < numLines; ++i)
        {
            left += leftTaps[i] * a[i];
            right += rightTaps[i] * a[i];
        }
        outL[t] = outputGain * left;
        outR[t] = outputGain * right;
        // The line inputs replace the line outputs: nothing reads them after this.
        filterAndFeedBack (a, diffusedByTime[t], byTime[t]);
    }
    std::copy (byTime[numSamples - 1], byTime[numSamples - 1] + numLines, lastLineInputs);

    transposeInto<maxRun, numLines> (byTime, byLine, numSamples, numLines);
    writeLateLines (numSamples);
}

void ReverbCore::stepFreeze() noexcept
{
    if (settings.freeze)
    {
        if (freezeFade < 1.0f)
        {
            freezeFade += (1.0f - freezeFade) * freezeFadeCoefficient;
            if (freezeFade > 0.999f)
                freezeFade = 1.0f;
        }
    }
    else if (freezeFade > 0.0f)
    {
        freezeFade -= freezeFade * freezeFadeCoefficient;
        if (freezeFade < 0.0001f)
            freezeFade = 0.0f;
    }
}

void ReverbCore::readLateLines (int write, float* a) noexcept
{
    alignas (16) float wander[numLines];
    modulation.values (wander);

    const auto depth = Float4::broadcast (modulationDepth.current[0]);
    const auto lowest = Float4::broadcast (1.0f), highest = Float4::broadcast ((float) (lateLength - 4));
    const auto one = Float4::broadcast (1.0f), half = Float4::broadcast (0.5f);
    const auto fade = Float4::broadcast (freezeFade);
    const auto writeX4 = Int4::broadcast (write), mask = Int4::broadcast (lateMask), oneSample = Int4::broadcast (1);
    alignas (16) int newerIndex[numLines], olderIndex[numLines];
    alignas (16) float eta[numLines];
    for (int i = 0; i < numLines; i += 4)
    {
        const auto frozen = Float4::load (frozenPositions + i);
        auto p = Float4::load (lateLengths.current.data() + i) + Float4::load (wander + i) * depth + depth + one;
        if (freezeFade >= 1.0f)
            p = frozen; // whole samples exactly: the interpolation becomes a plain delay
        else if (freezeFade > 0.0f)
            p = p + (frozen - p) * fade;
        p = min (max (p, lowest), highest);
        p.store (readPositions + i);

        // First-order allpass interpolation: flat in level, so a frozen loop keeps its energy.
        const auto k = truncate (p - half);
        const auto f = p - k;
        ((one - f) / (one + f)).store (eta + i);
        const auto newer = (writeX4 - Int4::truncated (k) - oneSample) & mask;
        const auto rows = Int4::load (lateRows + i);
        (rows + newer).store (newerIndex + i);
        (rows + ((newer - oneSample) & mask)).store (olderIndex + i);
    }

    const auto* memory = lateMemory.data();
    alignas (16) float newer[numLines], older[numLines];
    for (int i = 0; i < numLines; ++i)
    {
        newer[i] = memory[newerIndex[i]];
        older[i] = memory[olderIndex[i]];
    }
    // The recursion runs across samples, not lines, so the lines go four at a time.
    for (int i = 0; i < numLines; i += 4)
    {
        const auto out = (Float4::load (newer + i) - Float4::load (interpolationState + i)) * Float4::load (eta + i) + Float4::load (older + i);
        out.store (a + i);
        out.store (interpolationState + i);
    }
}

void ReverbCore::runAllpasses (int numSamples) noexcept
{
    for (int set = 0; set < 2; ++set)
    {
        const auto& delays = set == 0 ? allpassA.current : allpassB.current;
        for (int line = 0; line < numLines; ++line)
        {
            auto* ring = allpassMemory.data() + allpassRows[set * numLines + line];
            const auto delay = delays[(size_t) line];
            if ((float) (int) delay == delay)
                runWholeAllpass (ring, (int) delay, byLine[line], numSamples);
            else
                runFractionalAllpass (ring, delay, byLine[line], numSamples);
        }
    }
    allpassWrite = (allpassWrite + numSamples) % allpassLength;
}

void ReverbCore::runWholeAllpass (float* ring, int delay, float* x, int numSamples) const noexcept
{
    const auto g = Float4::broadcast (allpassFeedback);
    auto write = allpassWrite;
    for (int t = 0; t < numSamples;)
    {
        const auto read = write >= delay ? write - delay : write - delay + allpassLength;
        const auto span = std::min ({ numSamples - t, allpassLength - write, allpassLength - read });
        auto* w = ring + write;
        const auto* r = ring + read;
        auto* s = x + t;
        int j = 0;
        // Four samples at a time when they are all older than the four being written.
        if (delay >= 4)
            for (; j + 4 <= span; j += 4)
            {
                const auto delayed = Float4::loadUnaligned (r + j);
                const auto v = Float4::loadUnaligned (s + j) + delayed * g;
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

void ReverbCore::runFractionalAllpass (float* ring, float delay, float* x, int numSamples) const noexcept
{
    const auto wrap = [this] (int index) { return index < 0 ? index + allpassLength : index; };
    const auto whole = (int) delay;
    const auto fraction = delay - (float) whole;
    auto write = allpassWrite;
    for (int t = 0; t < numSamples; ++t)
    {
        const auto x0 = ring[wrap (write - whole)];
        const auto delayed = x0 + (ring[wrap (write - whole - 1)] - x0) * fraction;
        const auto v = x[t] + delayed * allpassFeedback;
        ring[write] = v;
        x[t] = delayed - v * allpassFeedback;
        write = write + 1 == allpassLength ? 0 : write + 1;
    }
}

void ReverbCore::filterAndFeedBack (const float* a, const float* d, float* lineInputsOut) noexcept
{
    // While frozen the decay filters are bypassed (their states keep running).
    alignas (16) float y[numLines];
    std::copy (a, a + numLines, y);
    if (filtersGliding)
        filtersGliding = decayFilters.glide (glide50);
    decayFilters.process (y);
    const auto bypass = 1.0f - inputGain;
    if (bypass >= 1.0f)
        std::copy (a, a + numLines, y);
    else if (bypass > 0.0f)
        for (int i = 0; i < numLines; ++i)
            y[i] += (a[i] - y[i]) * bypass;

    if (inputGain < inputGainTarget)
        inputGain = std::min (inputGain + inputGainStep, inputGainTarget);
    else if (inputGain > inputGainTarget)
        inputGain = std::max (inputGain - inputGainStep, inputGainTarget);

    float sum = 0.0f;
    for (int i = 0; i < numLines; ++i)
        sum += y[i];
    const auto reflection = Float4::broadcast (0.125f * sum);
    const auto gain = Float4::broadcast (inputGain);

    // Line j takes the output of line (9 - 3j) mod 16: every line spreads over all others.
    alignas (16) float permuted[numLines];
    for (int j = 0; j < numLines; ++j)
        permuted[j] = y[(9 - 3 * j + 48) & 15];

    for (int j = 0; j < numLines; j += 4)
        softLimit (Float4::load (d + j) * gain + (Float4::load (permuted + j) - reflection)).store (lineInputsOut + j);
}

void ReverbCore::writeLateLines (int numSamples) noexcept
{
    const auto first = std::min (numSamples, lateLength - lateWrite);
    for (int j = 0; j < numLines; ++j)
    {
        auto* line = lateMemory.data() + lateRows[j];
        std::copy (byLine[j], byLine[j] + first, line + lateWrite);
        std::copy (byLine[j] + first, byLine[j] + numSamples, line);
    }
    lateWrite = (lateWrite + numSamples) & lateMask;
}
} // namespace ember
