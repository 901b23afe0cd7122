#pragma once

#include "CoreSettings.h"
#include "DecayFilterBank.h"
#include "DecaySolver.h"
#include "Glide.h"
#include "InputDiffuser.h"
#include "ModulationSource.h"
#include "RingClearing.h"

#include <cstdint>
#include <vector>

namespace ember
{
/** The late reverberator: a four-stage, sixteen-channel input diffuser feeding a sixteen-line
    feedback delay network. Each line has a modulated read, two allpasses and a decay filter;
    lines feed each other through a Householder reflection and a fixed permutation, with a
    soft limiter on every line input. Stereo in, stereo out. */
class ReverbCore
{
public:
    static constexpr int numLines = 16;
    static constexpr int numDiffuserStages = InputDiffuser::numStages;
    static constexpr float allpassFeedback = 0.4f;

    ReverbCore();

    /** Sizes and clears all memory: the only place the core allocates. */
    void prepare (double sampleRate, float maxSize);
    /** New targets; the current values glide to them unless a snap was asked for. The decay
        filters follow once solved (see finishSolving). */
    void setSettings (const CoreSettings& settings);
    /** Makes the next setSettings jump to its targets instead of gliding. */
    void snapOnNextSettings() noexcept { snapPending = true; }
    bool isSnapPending() const noexcept { return snapPending; }
    /** Clears every line and filter and restarts the modulation pattern. */
    void reset() noexcept;

    /** One sample: the same as a block of one. */
    void process (float inL, float inR, float& outL, float& outR) noexcept
    {
        processBlock (&inL, &inR, &outL, &outR, 1);
    }

    /** Runs the block in runs no longer than the shortest loop: within a run no line reads what
        the run writes, so each part works through the whole run at once. */
    void processBlock (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept;

    /** Which lanes the core runs on: prepare picks the widest this processor has. Every width
        gives the same samples. */
    void useLanes (simd::Lanes newLanes) noexcept { lanes = newLanes; }
    simd::Lanes getLanes() const noexcept { return lanes; }

    /** Whether the core may sleep through silence: nothing moves in it but the signal (no glide,
        no freeze, every filter solved) and its line inputs lie within level. */
    bool canSleepBelow (float level) const noexcept;
    /** numSamples of silence the processor did not run: the modulation moves on as if they had
        been, so the core wakes where one that never slept would be, but for what its lines held. */
    void skipSilence (int numSamples) noexcept { modulation.skip (numSamples); }

    const CoreSettings& getSettings() const noexcept { return settings; }
    bool isGliding() const noexcept { return delaysGliding || depthGliding || filtersGliding; }
    int getLateLineLength() const noexcept { return lateLength; }
    int getAllpassLineLength() const noexcept { return allpassLength; }
    int getDiffuserLineLength() const noexcept { return diffuser.lineLength(); }
    /** The line inputs written on the last sample, after the soft limiter. */
    const float* getLastLineInputs() const noexcept { return lastLineInputs; }
    /** The current read position of a late line, in samples behind the write index. */
    float getReadPosition (int line) const noexcept { return readPositions[line]; }
    float getCurrentLateLength (int line) const noexcept { return lateLengths.current[(size_t) line]; }
    float getInputGain() const noexcept { return inputGain; }

    /** New settings leave the lines' decay filters to be solved as the audio goes on, a quarter
        of the lines every solveInterval samples, so that no block carries the whole solve; this
        solves what is left at once. */
    void finishSolving() noexcept;

    /** The decay model behind the current targets (once solved): a line's loop time and its
        solved filter, from which its reverberation time at any frequency follows. */
    double getLoopSeconds (int line) const noexcept { return loopSeconds[line]; }
    DecayFilterSetting getDecayFilterTarget (int line) const noexcept;

    /** What one line's loop holds, in samples: the late line, the modulation's centre and the two
        allpasses (before the limit of the core's memory). */
    struct LoopDelays
    {
        float late, modulation, allpassA, allpassB;

        /** One pass round the loop; the two extra samples are the interpolation and the write. */
        double seconds (double sampleRate) const noexcept
        {
            return ((double) late + modulation + 2.0 + allpassA + allpassB) / sampleRate;
        }
    };

    /** The delays a settings record gives a line: the same targets the core glides to. */
    static LoopDelays loopDelays (const CoreSettings& settings, double sampleRate, int line) noexcept;

    /** The decay filter that makes a loop of loopSeconds lose 60 dB in the settings' band times. */
    static DecayFilterSetting decayFilterFor (const DecaySpectrum& spectrum, const CoreSettings& settings,
                                              double loopSeconds) noexcept;

private:
    static constexpr int maxRun = InputDiffuser::maxRun;

    void computeTargets();
    /** Solves what is due before the next run and returns how long it may be. */
    int planRun (int remaining) noexcept;
    /** Solves the lines the signal would reach within a run of n samples; returns n, shortened
        so that the run reaches no line left unsolved. */
    int solveAheadOfTheSignal (int n) noexcept;
    /** The first sample since the signal front started at which line's decay filter may see it. */
    int signalArrival (int line) const noexcept;
    void solveNextLines() noexcept;
    /** Solves the chosen lines (one bit each) side by side. */
    void solveLines (unsigned chosen) noexcept;
    /** After a reset or a jump to new settings: every line on its new filter before anything
        reaches it. */
    void startSignalFront() noexcept;
    /** Steps the delays' glides through the next run, keeping each sample's values. */
    void glideDelaysOver (int numSamples) noexcept;
    void jumpToTargets() noexcept;
    void clearState() noexcept;
    int longestRun() const noexcept;
    int lateReach() const noexcept;

    // The runs, built for each lane width (ReverbCoreKernels.h).
    void processRunsFourLanes (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept;
    void processRunsEightLanes (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept;
    void processRunsSixteenLanes (const float* inL, const float* inR, float* outL, float* outR,
                                  int numSamples) noexcept;
    template <typename V>
    void processRuns (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept;

    // The parts of one run, in order.
    void stepFreeze() noexcept;
    template <typename V>
    void readLateLines (int numSamples) noexcept;
    template <typename V>
    void runAllpasses (int numSamples) noexcept;
    template <typename V>
    void runWholeAllpass (float* ring, int delay, float* x, int numSamples) const noexcept;
    void runGlidingAllpass (float* ring, int column, float* x, int numSamples) const noexcept;
    /** The run's line inputs into byLine, from the lines' outputs (byLine), their filtered
        outputs (bypassed as far as frozen) and the diffused input. */
    template <typename V>
    void feedBack (int numSamples) noexcept;
    /** The two output taps' sums of the lines' outputs (byLine). */
    template <typename V>
    void writeOutputs (int numSamples, float* outL, float* outR) const noexcept;
    void writeLateLines (int numSamples) noexcept;
    template <typename V>
    void runNetwork (int numSamples, float* outL, float* outR) noexcept;

    double sampleRate = 44100.0;
    CoreSettings settings;
    bool snapPending = true;
    simd::Lanes lanes = simd::Lanes::four;
    // Everything glides sample by sample inside a run; the delays' values for each sample of the
    // run are kept while they move (runGlides).
    bool delaysGliding = false, depthGliding = false, filtersGliding = false, runGlides = false;
    alignas (32) float lateByTime[maxRun][numLines] {};
    alignas (32) float allpassByTime[maxRun][2 * numLines] {};

    InputDiffuser diffuser;

    // Line memory: one block per line set, lines a stride apart. Before each late line sits a
    // copy of its last sample, so that a read of two neighbours never wraps.
    static constexpr int lateGuard = 16;
    std::vector<float> lateMemory, allpassMemory;
    float* lateLines() noexcept { return lateMemory.data() + lateGuard; }
    RingClearing lateClearing;
    int lateLength = 4, lateMask = 3, lateStride = 16, lateWrite = 0;
    int allpassLength = 3, allpassStride = 16, allpassWrite = 0;

    Glide<numLines, true> lateLengths, allpassA, allpassB;
    Glide<1, false> modulationDepth;
    float glide150 = 0.0f, glide50 = 0.0f;
    // Where each line starts inside its block, in floats.
    alignas (32) int lateRows[numLines] {}, allpassRows[2 * numLines] {};

    // One run's signals: by time (sixteen lines per sample) and by line (a run per line).
    alignas (32) float byTime[maxRun][numLines] {};
    alignas (32) float byLine[numLines][maxRun] {};
    alignas (32) float diffusedByLine[numLines][maxRun] {}, filteredByLine[numLines][maxRun] {};

    DecayFilterBank decayFilters;
    /** The band gains of lines whose decay filters are still to be solved. */
    struct UnsolvedLines
    {
        double low[numLines] {}, mid[numLines] {}, high[numLines] {};
        unsigned lines = 0; // one bit per line
        int nextLine = 0;
    } unsolved;
    /** After a reset or a jump, until the signal reaches a line's decay filter, that filter may
        jump to any setting unheard: so it does, whenever the line is solved, however often the
        settings change meanwhile. Counted in samples from the reset or jump, a line at a time. */
    struct SignalFront
    {
        bool active = false;
        int samples = 0;
        unsigned reached = 0; // one bit per line
    } front;
    static constexpr int solveInterval = 256;
    int samplesSinceSolve = solveInterval;
    ModulationSource modulation;

    double loopSeconds[numLines] {};
    alignas (32) float interpolationState[numLines] {};
    alignas (32) float lastLineInputs[numLines] {};
    alignas (32) float readPositions[numLines] {};

    // Freeze: input shut, decay filters bypassed, reads moved onto whole samples.
    float inputGain = 1.0f, inputGainTarget = 1.0f, inputGainStep = 0.0f;
    float freezeFade = 0.0f, freezeFadeCoefficient = 0.0f;
    alignas (32) float frozenPositions[numLines] {};
    bool wasFrozen = false;
};
} // namespace ember
