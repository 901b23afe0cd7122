#pragma once

#include "Glide.h"
#include "Simd.h"

namespace ember
{
/** The sixteen lines' decay filters: two one-pole crossovers split each line into low, mid
    and high bands with their own gains, then two-stage high and low shelves can take away
    what band gains alone cannot. Runs several lines side by side. */
class DecayFilterBank
{
public:
    static constexpr int numLines = 16;

    /** Band gains Gl, Gm, Gh and shelf factors k2 (low) and k1 (high), each gliding at 50 ms. */
    Glide<numLines, false> lowGain, midGain, highGain, lowShelf, highShelf;

    void prepare (double sampleRate);
    void setCrossovers (double sampleRate, float lowHz, float highHz);
    void reset() noexcept;

    void jumpToTargets() noexcept;
    void jumpToTarget (int line) noexcept;
    bool isSettled() const noexcept;
    /** One sample of every gain gliding; returns whether one still moves. */
    bool glide (float coefficient) noexcept;

    /** Filters a run of the sixteen line outputs in place, V::width lines at a time
        (ReverbCoreKernels.h); while gliding, the gains glide a sample at a time with it. */
    template <typename V>
    void processRun (float (*lines)[numLines], int numSamples, float glideCoefficient, bool& gliding) noexcept;

    /** The one-pole coefficient G = g / (1 + g) of a prewarped cutoff, limited below Nyquist. */
    static float onePoleCoefficient (double sampleRate, double hz);

private:
    alignas (32) float lowCrossover[numLines] {}, highCrossover[numLines] {};
    alignas (32) float crossState1[numLines] {}, crossState2[numLines] {};
    alignas (32) float highShelfState1[numLines] {}, highShelfState2[numLines] {};
    alignas (32) float lowShelfState1[numLines] {}, lowShelfState2[numLines] {};
    float g3500 = 0.0f, g160 = 0.0f;
};
} // namespace ember
