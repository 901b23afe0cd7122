#include "ReverbCore.h"

#include "DecaySolver.h"

#include <algorithm>
#include <cmath>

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
    constexpr float diffuserTableMs[ReverbCore::numDiffuserStages][ReverbCore::numLines] {
        { 3.1f, 26.3f, 11.7f, 37.9f, 19.3f, 6.7f, 31.1f, 15.1f, 23.9f, 1.7f, 34.3f, 9.1f, 28.7f, 17.3f, 36.1f, 13.3f },
        { 9.7f, 1.3f, 17.9f, 5.3f, 13.1f, 19.7f, 3.7f, 7.9f, 15.7f, 11.3f, 0.9f, 18.7f, 6.1f, 14.3f, 2.5f, 10.1f },
        { 4.3f, 8.9f, 0.7f, 6.1f, 2.3f, 9.9f, 7.3f, 1.9f, 5.7f, 3.1f, 9.3f, 0.3f, 7.9f, 4.9f, 1.3f, 6.7f },
        { 2.1f, 0.5f, 4.7f, 3.3f, 1.1f, 4.1f, 2.9f, 0.2f, 3.7f, 1.5f, 4.9f, 2.5f, 0.8f, 3.9f, 1.9f, 4.4f },
    };
    constexpr std::uint16_t diffuserPolarity[ReverbCore::numDiffuserStages] { 0x9659, 0x5AC3, 0x3C96, 0xA56A };
    constexpr float leftTaps[ReverbCore::numLines] { -1, 1, -1, -1, 1, 1, -1, 1, -1, -1, 1, -1, 1, -1, 1, 1 };
    constexpr float rightTaps[ReverbCore::numLines] { -1, 1, -1, 1, -1, 1, 1, -1, 1, -1, 1, -1, -1, 1, -1, 1 };
    constexpr float outputGain = 0.15f;
    constexpr float allpassFeedback = 0.4f;
    constexpr float limiterKnee = 8.0f;

    int nextPowerOfTwoAbove (int x) noexcept
    {
        int p = 1;
        while (p <= x)
            p <<= 1;
        return p;
    }

    float roundHalfAway (double x) noexcept { return (float) std::round (x); }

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

    inline void prefetch (const float* p) noexcept
    {
#if defined(__GNUC__) || defined(__clang__)
        __builtin_prefetch (p);
#elif EMBER_SSE2
        _mm_prefetch (reinterpret_cast<const char*> (p), _MM_HINT_T0);
#endif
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

    /** Each stage's polarity word as sign factors, with the butterfly's 1/4 scaling folded in. */
    struct StageSigns
    {
        alignas (16) float factors[ReverbCore::numDiffuserStages][ReverbCore::numLines];

        StageSigns() noexcept
        {
            for (int s = 0; s < ReverbCore::numDiffuserStages; ++s)
                for (int c = 0; c < ReverbCore::numLines; ++c)
                    factors[s][c] = (diffuserPolarity[s] >> c) & 1 ? -0.25f : 0.25f;
        }
    };
    const StageSigns stageSigns;

    /** One pass of the 16-point butterfly over channel vectors: pairs at the given distance. */
    template <int distance>
    inline void butterflyPass (Float4* x) noexcept
    {
        for (int start = 0; start < ReverbCore::numLines; start += 2 * distance)
            for (int k = start; k < start + distance; ++k)
            {
                const auto u = x[k], w = x[k + distance];
                x[k] = u + w;
                x[k + distance] = u - w;
            }
    }

    /** Signs, then the 16-point Walsh-Hadamard butterfly in natural order: distances 1 and 2
        inside each group of four, 4 and 8 across groups (the passes commute). */
    inline void signAndHadamard16 (float* v, const float* signs) noexcept
    {
        Float4 x[4];
        for (int k = 0; k < 4; ++k)
            x[k] = butterflyHalves (butterflyNeighbours (Float4::load (v + 4 * k) * Float4::load (signs + 4 * k)));
        const Float4 y[4] { x[0] + x[1], x[0] - x[1], x[2] + x[3], x[2] - x[3] };
        (y[0] + y[2]).store (v);
        (y[1] + y[3]).store (v + 4);
        (y[0] - y[2]).store (v + 8);
        (y[1] - y[3]).store (v + 12);
    }
} // namespace

ReverbCore::ReverbCore()
{
    prepare (44100.0, 0.0f);
}

int ReverbCore::strideFor (int length) noexcept
{
    // An odd number of 16-float groups keeps the lines off the same cache sets.
    auto groups = (length - 1 + 16) / 16;
    if (groups % 2 == 0)
        ++groups;
    return groups * 16;
}

void ReverbCore::prepare (double newSampleRate, float maxSize)
{
    sampleRate = newSampleRate;
    const auto msToSamples = 0.001 * sampleRate;

    lateLength = nextPowerOfTwoAbove ((int) std::ceil ((maxSize * 73.9 + 20.0) * msToSamples) + 3);
    lateMask = lateLength - 1;
    lateStride = strideFor (lateLength);
    lateMemory.assign ((size_t) lateStride * numLines, 0.0f);

    allpassLength = std::max (3, (int) std::ceil (std::min (maxSize, 1.0f) * 7.9 * msToSamples) + 2);
    allpassStride = strideFor (allpassLength);
    allpassMemory.assign ((size_t) allpassStride * numLines * 2, 0.0f);

    const auto diffuserLength = nextPowerOfTwoAbove ((int) std::ceil (std::min (maxSize, 1.3f) * 38.0 * msToSamples) + 5);
    diffuserMask = diffuserLength - 1;
    diffuserStride = strideFor (diffuserLength);
    diffuserMemory.assign ((size_t) diffuserStride * numLines * numDiffuserStages, 0.0f);

    for (int i = 0; i < numLines; ++i)
        lateRows[i] = i * lateStride;
    for (int i = 0; i < 2 * numLines; ++i)
        allpassRows[i] = i * allpassStride;
    for (int i = 0; i < numLines * numDiffuserStages; ++i)
        diffuserRows[i] = i * diffuserStride;

    decayFilters.prepare (sampleRate);
    modulation.prepare (sampleRate);
    dcCoefficient = (float) (1.0 - 43.9823 / sampleRate);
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
    std::fill (diffuserMemory.begin(), diffuserMemory.end(), 0.0f);
    modulation.reset();
    clearState();
    jumpToTargets();
}

void ReverbCore::clearState() noexcept
{
    lateWrite = allpassWrite = diffuserWrite = 0;
    decayFilters.reset();
    std::fill (std::begin (interpolationState), std::end (interpolationState), 0.0f);
    std::fill (std::begin (lineInputs), std::end (lineInputs), 0.0f);
    dcInput[0] = dcInput[1] = dcOutput[0] = dcOutput[1] = 0.0f;
    freezeFade = 0.0f;
    wasFrozen = false;
}

void ReverbCore::jumpToTargets() noexcept
{
    lateLengths.jumpToTarget();
    allpassA.jumpToTarget();
    allpassB.jumpToTarget();
    diffuserDelays.jumpToTarget();
    modulationDepth.jumpToTarget();
    for (auto* g : { &decayFilters.lowGain, &decayFilters.midGain, &decayFilters.highGain, &decayFilters.lowShelf, &decayFilters.highShelf })
        g->jumpToTarget();
    inputGain = inputGainTarget;
    gliding = false;
    refreshIntegerDelays();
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
    gliding = ! (lateLengths.isSettled() && allpassA.isSettled() && allpassB.isSettled() && diffuserDelays.isSettled()
                 && modulationDepth.isSettled() && decayFilters.lowGain.isSettled() && decayFilters.midGain.isSettled()
                 && decayFilters.highGain.isSettled() && decayFilters.lowShelf.isSettled() && decayFilters.highShelf.isSettled());
}

void ReverbCore::computeTargets()
{
    const auto msToSamples = 0.001 * sampleRate;
    const auto diffuserScale = std::min ((double) settings.size, 1.3) * std::clamp ((double) settings.diffusion, 0.0, 1.0);

    for (size_t i = 0; i < numLines; ++i)
    {
        const auto delays = loopDelays (settings, sampleRate, (int) i);
        lateLengths.target[i] = delays.late;
        allpassA.target[i] = std::min (delays.allpassA, (float) (allpassLength - 2));
        allpassB.target[i] = std::min (delays.allpassB, (float) (allpassLength - 2));
    }
    modulationDepth.target[0] = loopDelays (settings, sampleRate, 0).modulation; // one depth for every line
    for (size_t s = 0; s < numDiffuserStages; ++s)
        for (size_t c = 0; c < numLines; ++c)
            diffuserDelays.target[s * numLines + c] = std::min (roundHalfAway (diffuserScale * diffuserTableMs[s][c] * msToSamples),
                                                                (float) (diffuserMask - 1));

    inputGainTarget = settings.freeze ? 0.0f : 1.0f;
    if (settings.freeze && ! wasFrozen)
        for (size_t i = 0; i < numLines; ++i)
            frozenPositions[i] = roundHalfAway ((double) modulationDepth.current[0] + lateLengths.current[i] + 1.0);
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
             std::max (1.0f, roundHalfAway (allpassScale * allpassATableMs[i] * msToSamples)),
             std::max (1.0f, roundHalfAway (allpassScale * allpassBTableMs[i] * msToSamples)) };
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

void ReverbCore::glideStep() noexcept
{
    bool moving = false;
    moving |= lateLengths.step (glide150);
    moving |= allpassA.step (glide150);
    moving |= allpassB.step (glide150);
    moving |= diffuserDelays.step (glide150);
    moving |= modulationDepth.step (glide50);
    for (auto* g : { &decayFilters.lowGain, &decayFilters.midGain, &decayFilters.highGain, &decayFilters.lowShelf, &decayFilters.highShelf })
        moving |= g->step (glide50);
    gliding = moving;
    refreshIntegerDelays();
}

void ReverbCore::refreshIntegerDelays() noexcept
{
    allpassAllWhole = true;
    for (size_t i = 0; i < numLines; ++i)
    {
        allpassWholeA[i] = (int) allpassA.current[i];
        allpassWholeB[i] = (int) allpassB.current[i];
        allpassAllWhole = allpassAllWhole && (float) allpassWholeA[i] == allpassA.current[i] && (float) allpassWholeB[i] == allpassB.current[i];
    }
    diffuserAllWhole = true;
    int longest = 0;
    for (size_t i = 0; i < numLines * numDiffuserStages; ++i)
    {
        diffuserWhole[i] = (int) diffuserDelays.current[i];
        diffuserAllWhole = diffuserAllWhole && (float) diffuserWhole[i] == diffuserDelays.current[i];
        longest = std::max (longest, diffuserWhole[i]);
    }
    diffuserSafeChunk = std::max (1, diffuserMask + 1 - longest);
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

void ReverbCore::readLateLines (float* a) noexcept
{
    alignas (16) float wander[numLines];
    modulation.values (wander);

    const auto depth = Float4::broadcast (modulationDepth.current[0]);
    const auto lowest = Float4::broadcast (1.0f), highest = Float4::broadcast ((float) (lateLength - 4));
    const auto one = Float4::broadcast (1.0f), half = Float4::broadcast (0.5f);
    const auto fade = Float4::broadcast (freezeFade);
    const auto write = Int4::broadcast (lateWrite), mask = Int4::broadcast (lateMask), oneSample = Int4::broadcast (1);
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
        const auto newer = (write - Int4::truncated (k) - oneSample) & mask;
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

void ReverbCore::runAllpasses (float* a) noexcept
{
    const auto write = allpassWrite;
    auto* memory = allpassMemory.data();

    for (int set = 0; set < 2; ++set)
    {
        const auto* rows = allpassRows + set * numLines;
        alignas (16) float delayed[numLines];
        if (allpassAllWhole)
        {
            const auto* whole = set == 0 ? allpassWholeA : allpassWholeB;
            alignas (16) int index[numLines];
            const auto writeX4 = Int4::broadcast (write), length = Int4::broadcast (allpassLength);
            for (int i = 0; i < numLines; i += 4)
                (Int4::load (rows + i) + wrapNegative (writeX4 - Int4::load (whole + i), length)).store (index + i);
            for (int i = 0; i < numLines; ++i)
                delayed[i] = memory[index[i]];
        }
        else
        {
            const auto& delays = set == 0 ? allpassA.current : allpassB.current;
            const auto wrap = [this] (int index) { return index < 0 ? index + allpassLength : index; };
            for (int i = 0; i < numLines; ++i)
            {
                const auto* line = memory + rows[i];
                const auto d = delays[(size_t) i];
                const auto n = (int) d;
                const auto frac = d - (float) n;
                const auto x0 = line[wrap (write - n)];
                delayed[i] = frac > 0.0f ? x0 + (line[wrap (write - n - 1)] - x0) * frac : x0;
            }
        }

        alignas (16) float written[numLines];
        for (int i = 0; i < numLines; i += 4)
        {
            const auto r = Float4::load (delayed + i);
            const auto v = Float4::load (a + i) + r * Float4::broadcast (allpassFeedback);
            v.store (written + i);
            (r - v * Float4::broadcast (allpassFeedback)).store (a + i);
        }
        for (int i = 0; i < numLines; ++i)
            memory[rows[i] + write] = written[i];
    }

    allpassWrite = write + 1 == allpassLength ? 0 : write + 1;
    if ((allpassWrite & 15) == 0)
    {
        const auto ahead = (allpassWrite + 64) % allpassLength;
        for (int row = 0; row < 2 * numLines; ++row)
            prefetch (memory + allpassRows[row] + ahead);
    }
}

void ReverbCore::diffuse (float inL, float inR, float* d) noexcept
{
    const float in[2] { inL, inR };
    float blocked[2];
    for (int c = 0; c < 2; ++c)
    {
        blocked[c] = in[c] - dcInput[c] + dcCoefficient * dcOutput[c];
        dcInput[c] = in[c];
        dcOutput[c] = blocked[c];
    }

    for (int c = 0; c < numLines; ++c)
        d[c] = blocked[c & 1];

    const auto write = diffuserWrite;
    for (int stage = 0; stage < numDiffuserStages; ++stage)
    {
        auto* rows = diffuserMemory.data() + (size_t) (stage * numLines) * (size_t) diffuserStride;
        if (diffuserAllWhole)
        {
            const auto* offsets = diffuserRows + stage * numLines;
            const auto* delays = diffuserWhole + stage * numLines;
            auto* memory = diffuserMemory.data();
            alignas (16) int index[numLines];
            const auto writeX4 = Int4::broadcast (write), mask = Int4::broadcast (diffuserMask);
            for (int c = 0; c < numLines; c += 4)
                (Int4::load (offsets + c) + ((writeX4 - Int4::load (delays + c)) & mask)).store (index + c);
            // All writes first: a delay of 0 reads the sample just written.
            for (int c = 0; c < numLines; ++c)
                memory[offsets[c] + write] = d[c];
            for (int c = 0; c < numLines; ++c)
                d[c] = memory[index[c]];
        }
        else
        {
            const auto* delays = diffuserDelays.current.data() + stage * numLines;
            for (int c = 0; c < numLines; ++c)
            {
                auto* line = rows + (size_t) c * (size_t) diffuserStride;
                line[write] = d[c];
                const auto n = (int) delays[c];
                const auto frac = delays[c] - (float) n;
                auto value = line[(write - n) & diffuserMask];
                if (frac > 0.0f)
                    value += (line[(write - n - 1) & diffuserMask] - value) * frac;
                d[c] = value;
            }
        }
        signAndHadamard16 (d, stageSigns.factors[stage]);
    }

    diffuserWrite = (diffuserWrite + 1) & diffuserMask;
    if ((diffuserWrite & 15) == 0)
        for (int row = 0; row < numLines * numDiffuserStages; ++row)
        {
            // The write slots and the read positions both move forward one sample at a time:
            // far more streams than the hardware prefetcher follows.
            const auto* line = diffuserMemory.data() + (size_t) row * (size_t) diffuserStride;
            prefetch (line + ((diffuserWrite + 64) & diffuserMask));
            prefetch (line + ((diffuserWrite + 64 - diffuserWhole[row]) & diffuserMask));
        }
}

void ReverbCore::writeLines (const float* d, const float* y) noexcept
{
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
        softLimit (Float4::load (d + j) * gain + (Float4::load (permuted + j) - reflection)).store (lineInputs + j);

    auto* memory = lateMemory.data();
    for (int j = 0; j < numLines; ++j)
        memory[lateRows[j] + lateWrite] = lineInputs[j];
    lateWrite = (lateWrite + 1) & lateMask;
    if ((lateWrite & 15) == 0)
        for (int j = 0; j < numLines; ++j)
        {
            const auto* line = lateMemory.data() + (size_t) j * (size_t) lateStride;
            prefetch (line + ((lateWrite + 64) & lateMask));
            prefetch (line + ((lateWrite + 64 - (int) readPositions[j] - 2) & lateMask));
        }
}

void ReverbCore::process (float inL, float inR, float& outL, float& outR) noexcept
{
    if (gliding)
        glideStep();
    alignas (16) float d[numLines];
    diffuse (inL, inR, d);
    runNetwork (d, outL, outR);
}

void ReverbCore::processBlock (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept
{
    int done = 0;
    while (done < numSamples)
    {
        if (gliding || ! diffuserAllWhole)
        {
            process (inL[done], inR[done], outL[done], outR[done]);
            ++done;
            continue;
        }

        const auto n = std::min ({ numSamples - done, chunkLength, diffuserSafeChunk });
        diffuseChunk (inL + done, inR + done, n);
        for (int i = 0; i < n; ++i)
        {
            alignas (16) float d[numLines];
            for (int c = 0; c < numLines; ++c)
                d[c] = chunk[c][i];
            runNetwork (d, outL[done + i], outR[done + i]);
        }
        done += n;
    }
}

void ReverbCore::diffuseChunk (const float* inL, const float* inR, int numSamples) noexcept
{
    const float* in[2] { inL, inR };
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < numSamples; ++i)
        {
            chunk[side][i] = in[side][i] - dcInput[side] + dcCoefficient * dcOutput[side];
            dcInput[side] = in[side][i];
            dcOutput[side] = chunk[side][i];
        }
    for (int c = 2; c < numLines; ++c)
        std::copy (chunk[c & 1], chunk[c & 1] + numSamples, chunk[c]);

    const auto length = diffuserMask + 1;
    // Copies n samples between a ring and a flat buffer, wrapping once at most.
    const auto ringSpan = [length] (int start, int n, auto&& copy) {
        const auto first = std::min (n, length - start);
        copy (start, 0, first);
        if (first < n)
            copy (0, first, n - first);
    };

    for (int stage = 0; stage < numDiffuserStages; ++stage)
    {
        for (int c = 0; c < numLines; ++c)
        {
            const auto index = stage * numLines + c;
            auto* line = diffuserMemory.data() + diffuserRows[index];
            auto* samples = chunk[c];
            // Every write of the chunk lands before any read: the chunk is short enough that
            // no read reaches a slot the chunk overwrites further on.
            ringSpan (diffuserWrite, numSamples, [&] (int ring, int flat, int n) { std::copy (samples + flat, samples + flat + n, line + ring); });
            ringSpan ((diffuserWrite - diffuserWhole[index]) & diffuserMask, numSamples,
                      [&] (int ring, int flat, int n) { std::copy (line + ring, line + ring + n, samples + flat); });
        }

        // The per-sample butterflies, four samples at a time: every distance is now across channels.
        const auto* signs = stageSigns.factors[stage];
        for (int i = 0; i < numSamples; i += 4)
        {
            Float4 x[numLines];
            for (int c = 0; c < numLines; ++c)
                x[c] = Float4::load (chunk[c] + i) * Float4::broadcast (signs[c]);
            butterflyPass<1> (x);
            butterflyPass<2> (x);
            butterflyPass<4> (x);
            butterflyPass<8> (x);
            for (int c = 0; c < numLines; ++c)
                x[c].store (chunk[c] + i);
        }
    }
    diffuserWrite = (diffuserWrite + numSamples) & diffuserMask;
}

void ReverbCore::runNetwork (const float* d, float& outL, float& outR) noexcept
{
    stepFreeze();
    modulation.advance();

    alignas (16) float a[numLines];
    readLateLines (a);
    runAllpasses (a);

    // While frozen the decay filters are bypassed (their states keep running).
    alignas (16) float y[numLines];
    std::copy (a, a + numLines, y);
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

    writeLines (d, y);

    float left = 0.0f, right = 0.0f;
    for (int i = 0; i < numLines; ++i)
    {
        left += leftTaps[i] * a[i];
        right += rightTaps[i] * a[i];
    }
    outL = outputGain * left;
    outR = outputGain * right;
}
} // namespace ember
