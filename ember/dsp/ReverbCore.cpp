#include "ReverbCore.h"

#include "DecaySolver.h"
#include "DspMath.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace ember
{
namespace
{
constexpr float lateTableMs[ReverbCore::numLines] { 29.3f, 31.9f, 34.7f, 37.3f, 39.7f, 42.1f, 44.9f, 47.3f,
                                                    50.3f, 53.1f, 56.9f, 59.3f, 62.9f, 66.1f, 70.3f, 73.9f };
constexpr float allpassATableMs[ReverbCore::numLines] { 4.3f, 5.9f, 3.7f, 6.7f, 5.3f, 7.9f, 4.9f, 7.1f,
                                                        4.1f, 6.1f, 3.9f, 6.9f, 5.1f, 7.7f, 4.7f, 7.3f };
constexpr float allpassBTableMs[ReverbCore::numLines] { 1.9f, 2.3f, 2.9f, 1.3f, 3.1f, 1.7f, 2.7f, 1.1f,
                                                        2.1f, 2.5f, 3.3f, 1.5f, 3.5f, 1.8f, 2.6f, 1.2f };
constexpr float allpassFeedback = ReverbCore::allpassFeedback;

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

} // namespace

ReverbCore::ReverbCore() { prepare (44100.0, 0.0f); }

void ReverbCore::prepare (double newSampleRate, float maxSize)
{
    sampleRate = newSampleRate;
    const auto msToSamples = 0.001 * sampleRate;

    lateLength = powerOfTwoAbove ((int) std::ceil ((maxSize * 73.9 + 20.0) * msToSamples) + 3);
    lateMask = lateLength - 1;
    lateStride = ringStride (lateLength + 1); // room for the next line's guard sample
    lateMemory.assign ((size_t) (lateGuard + lateStride * numLines), 0.0f);
    lateClearing.markAllClean (lateLength);

    allpassLength = std::max (3, (int) std::ceil (std::min (maxSize, 1.0f) * 7.9 * msToSamples) + 2);
    allpassStride = ringStride (allpassLength);
    allpassMemory.assign ((size_t) allpassStride * numLines * 2, 0.0f);

    for (int i = 0; i < numLines; ++i)
        lateRows[i] = i * lateStride;
    for (int i = 0; i < 2 * numLines; ++i)
        allpassRows[i] = i * allpassStride;

    lanes = simd::widestLanes();
    diffuser.prepare (sampleRate, maxSize);
    decayFilters.prepare (sampleRate);
    modulation.prepare (sampleRate);
    glide150 = (float) (1.0 - std::exp (-1.0 / (0.15 * sampleRate)));
    glide50 = (float) (1.0 - std::exp (-1.0 / (0.05 * sampleRate)));
    freezeFadeCoefficient = (float) (1.0 - std::exp (-1.0 / (0.3 * sampleRate)));
    inputGainStep = (float) (1.0 / (0.02 * sampleRate));

    snapPending = true;
    computeTargets();
    finishSolving();
    clearState();
    jumpToTargets();
}

void ReverbCore::reset() noexcept
{
    lateClearing.markDirty(); // cleared as far back as the reads reach, run by run
    std::fill (allpassMemory.begin(), allpassMemory.end(), 0.0f);
    diffuser.reset();
    modulation.reset();
    startSignalFront(); // the cleared network starts on every line's new filter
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
    if (snapPending && newSettings == settings && newSettings.freeze == wasFrozen && unsolved.lines == 0)
    {
        // A fresh start on the same settings: the solved filters stand.
        snapPending = false;
        jumpToTargets();
        return;
    }
    settings = newSettings;
    computeTargets();
    if (snapPending)
    {
        // Everything jumps, so every line's filter must be there at once.
        snapPending = false;
        jumpToTargets();
        startSignalFront();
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
        if (! settings.freeze) // a frozen loop keeps its allpasses where freeze found them (below)
        {
            allpassA.target[i] = std::min (delays.allpassA, (float) (allpassLength - 2));
            allpassB.target[i] = std::min (delays.allpassB, (float) (allpassLength - 2));
        }
    }
    modulationDepth.target[0] = loopDelays (settings, sampleRate, 0).modulation; // one depth for every line
    diffuser.setTargets (settings.size, settings.diffusion);

    inputGainTarget = settings.freeze ? 0.0f : 1.0f;
    if (settings.freeze && ! wasFrozen)
    {
        for (size_t i = 0; i < numLines; ++i)
        {
            frozenPositions[i] =
                (float) roundHalfAway ((double) modulationDepth.current[0] + lateLengths.current[i] + 1.0);
            // A gliding allpass is read between samples, which dulls the loop on every pass: a
            // frozen one stays on the whole sample nearest to where it was.
            allpassA.target[i] = (float) roundHalfAway ((double) allpassA.current[i]);
            allpassB.target[i] = (float) roundHalfAway ((double) allpassB.current[i]);
        }
        allpassA.jumpToTarget();
        allpassB.jumpToTarget();
    }
    wasFrozen = settings.freeze;

    decayFilters.setCrossovers (sampleRate, settings.lowCrossover, settings.highCrossover);
    for (size_t i = 0; i < numLines; ++i)
    {
        const LoopDelays delays { lateLengths.target[i], modulationDepth.target[0], allpassA.target[i],
                                  allpassB.target[i] };
        loopSeconds[i] = delays.seconds (sampleRate);
        const auto gains = bandGainsFor (settings, loopSeconds[i]);
        unsolved.low[i] = gains.low;
        unsolved.mid[i] = gains.mid;
        unsolved.high[i] = gains.high;
    }
    unsolved.lines = (1u << numLines) - 1;
}

void ReverbCore::solveNextLines() noexcept
{
    // A quarter of the lines at a time, taking turns, so that settings that move on every block
    // still reach every line every fourth time.
    constexpr int batch = numLines / 4;
    unsigned chosen = 0;
    int count = 0, last = 0;
    for (int k = 0; k < numLines && count < batch; ++k)
    {
        const auto line = (unsolved.nextLine + k) % numLines;
        if ((unsolved.lines >> line) & 1u)
        {
            chosen |= 1u << line;
            last = line;
            ++count;
        }
    }
    if (count == 0)
        return;
    solveLines (chosen);
    unsolved.nextLine = (last + 1) % numLines;
}

void ReverbCore::solveLines (unsigned chosen) noexcept
{
    int lines[numLines];
    double low[numLines], mid[numLines], high[numLines];
    int count = 0;
    for (int line = 0; line < numLines; ++line)
        if ((chosen >> line) & 1u)
        {
            lines[count] = line;
            low[count] = unsolved.low[line];
            mid[count] = unsolved.mid[line];
            high[count] = unsolved.high[line];
            ++count;
        }

    // Side by side: the same filters as one by one, at a fraction of the time.
    DecayFilterSetting solved[numLines];
    solveDecayFilters (DecaySpectrum (sampleRate, settings.lowCrossover, settings.highCrossover), low, mid, high, count,
                       solved);
    for (int k = 0; k < count; ++k)
    {
        const auto i = (size_t) lines[k];
        decayFilters.lowGain.target[i] = solved[k].low;
        decayFilters.midGain.target[i] = solved[k].mid;
        decayFilters.highGain.target[i] = solved[k].high;
        decayFilters.lowShelf.target[i] = solved[k].lowShelf;
        decayFilters.highShelf.target[i] = solved[k].highShelf;
        if (front.active && ((front.reached >> lines[k]) & 1u) == 0)
            decayFilters.jumpToTarget (lines[k]);
    }
    unsolved.lines &= ~chosen;
    filtersGliding = ! decayFilters.isSettled();
}

void ReverbCore::startSignalFront() noexcept
{
    // What enters a cleared network reaches a decay filter no sooner than its line's length
    // later. The lines are solved in turn as usual from the first block on, and any line the
    // signal would reach first is solved just before it does: each jumps to its filter unheard,
    // and no block carries more of the solve than the lines the signal reaches within it.
    front = { true, 0, 0 };
    samplesSinceSolve = solveInterval; // the first turn with the first block
    unsolved.nextLine = 0;             // the turns' order too is the same after every reset
}

int ReverbCore::signalArrival (int line) const noexcept
{
    // A read sits at least its length plus one sample behind the write; a gliding length stays
    // between its current value, its first stage and its target.
    const auto i = (size_t) line;
    return (int) std::min ({ lateLengths.current[i], lateLengths.stage1[i], lateLengths.target[i] }) + 1;
}

int ReverbCore::planRun (int remaining) noexcept
{
    // Some of the unsolved lines every solveInterval samples, counted in samples so that how a
    // host slices its blocks changes nothing.
    if (unsolved.lines != 0 && samplesSinceSolve >= solveInterval)
    {
        solveNextLines();
        samplesSinceSolve = 0;
    }
    auto n = std::min (remaining, longestRun());
    if (front.active)
        n = solveAheadOfTheSignal (n);
    if (unsolved.lines != 0)
        n = std::min (n, solveInterval - samplesSinceSolve);
    samplesSinceSolve = std::min (samplesSinceSolve + n, solveInterval);
    return n;
}

int ReverbCore::solveAheadOfTheSignal (int n) noexcept
{
    constexpr int batch = numLines / 4;
    for (;;)
    {
        // The waiting lines in order of arrival; those the next sample reaches are due now.
        int order[numLines], arrival[numLines], count = 0;
        for (int line = 0; line < numLines; ++line)
            if (((unsolved.lines & ~front.reached) >> line) & 1u)
            {
                const auto at = signalArrival (line);
                int k = count++;
                for (; k > 0 && arrival[k - 1] > at; --k)
                {
                    order[k] = order[k - 1];
                    arrival[k] = arrival[k - 1];
                }
                order[k] = line;
                arrival[k] = at;
            }
        if (count == 0 || arrival[0] > front.samples)
        {
            if (count > 0)
                n = std::min (n, arrival[0] - front.samples);
            break;
        }
        // A batch at a time, the earliest first, side by side as the turns solve them.
        unsigned chosen = 0;
        for (int k = 0; k < std::min (count, batch); ++k)
            chosen |= 1u << order[k];
        solveLines (chosen);
    }

    for (int line = 0; line < numLines; ++line)
        if (signalArrival (line) < front.samples + n)
            front.reached |= 1u << line;
    front.samples += n;
    if (front.reached == (1u << numLines) - 1)
        front.active = false;
    return n;
}

void ReverbCore::finishSolving() noexcept
{
    if (unsolved.lines != 0)
        solveLines (unsolved.lines);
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

DecayFilterSetting ReverbCore::decayFilterFor (const DecaySpectrum& spectrum, const CoreSettings& s,
                                               double loop) noexcept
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

void ReverbCore::glideDelaysOver (int numSamples) noexcept
{
    bool moving = false;
    for (int t = 0; t < numSamples; ++t)
    {
        moving = lateLengths.step (glide150);
        moving |= allpassA.step (glide150);
        moving |= allpassB.step (glide150);
        std::copy (lateLengths.current.begin(), lateLengths.current.end(), lateByTime[t]);
        std::copy (allpassA.current.begin(), allpassA.current.end(), allpassByTime[t]);
        std::copy (allpassB.current.begin(), allpassB.current.end(), allpassByTime[t] + numLines);
    }
    moving |= diffuser.glideOver (numSamples, glide150);
    delaysGliding = moving;
}

int ReverbCore::longestRun() const noexcept
{
    // A read sits at least its line length plus one sample behind the write (a frozen one at its
    // frozen position), so a run this long reads nothing it writes itself. A gliding length stays
    // between its current value, its first stage and its target.
    const auto frozen = settings.freeze || freezeFade > 0.0f;
    auto nearest = (float) maxRun;
    for (size_t i = 0; i < numLines; ++i)
    {
        nearest = std::min ({ nearest, lateLengths.current[i], lateLengths.stage1[i], lateLengths.target[i] });
        if (frozen)
            nearest = std::min (nearest, frozenPositions[i] - 1.0f);
    }
    return std::min ((int) std::max (nearest, 1.0f), diffuser.longestRun());
}

int ReverbCore::lateReach() const noexcept
{
    // A read sits at most its length plus twice the depth and three samples behind the write.
    float longest = 0.0f;
    for (size_t i = 0; i < numLines; ++i)
        longest = std::max (
            { longest, lateLengths.current[i], lateLengths.stage1[i], lateLengths.target[i], frozenPositions[i] });
    const auto depth = std::max (modulationDepth.current[0], modulationDepth.target[0]);
    return (int) std::ceil (longest + 2.0f * depth) + 4;
}

bool ReverbCore::canSleepBelow (float level) const noexcept
{
    if (isGliding() || settings.freeze || freezeFade > 0.0f || unsolved.lines != 0 || inputGain != inputGainTarget)
        return false;
    return std::all_of (std::begin (lastLineInputs), std::end (lastLineInputs),
                        [level] (float x) { return std::abs (x) <= level; });
}

void ReverbCore::processBlock (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept
{
    modulation.catchUp();
#if EMBER_SIXTEEN_LANES
    if (lanes == simd::Lanes::sixteen)
    {
        processRunsSixteenLanes (inL, inR, outL, outR, numSamples);
        return;
    }
#endif
#if EMBER_EIGHT_LANES
    if (lanes == simd::Lanes::eight)
    {
        processRunsEightLanes (inL, inR, outL, outR, numSamples);
        return;
    }
#endif
    processRunsFourLanes (inL, inR, outL, outR, numSamples);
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

void ReverbCore::runGlidingAllpass (float* ring, int column, float* x, int numSamples) const noexcept
{
    const auto wrap = [this] (int index) { return index < 0 ? index + allpassLength : index; };
    auto write = allpassWrite;
    for (int t = 0; t < numSamples; ++t)
    {
        const auto delay = allpassByTime[t][column];
        const auto whole = (int) delay;
        const auto fraction = delay - (float) whole;
        const auto x0 = ring[wrap (write - whole)];
        const auto delayed = fraction > 0.0f ? x0 + (ring[wrap (write - whole - 1)] - x0) * fraction : x0;
        const auto v = x[t] + delayed * allpassFeedback;
        ring[write] = v;
        x[t] = delayed - v * allpassFeedback;
        write = write + 1 == allpassLength ? 0 : write + 1;
    }
}

void ReverbCore::writeLateLines (int numSamples) noexcept
{
    const auto first = std::min (numSamples, lateLength - lateWrite);
    for (int j = 0; j < numLines; ++j)
    {
        auto* line = lateLines() + lateRows[j];
        std::copy (byLine[j], byLine[j] + first, line + lateWrite);
        std::copy (byLine[j] + first, byLine[j] + numSamples, line);
    }
    lateWrite = (lateWrite + numSamples) & lateMask;
    lateClearing.advance (numSamples, lateLength);
}
} // namespace ember
