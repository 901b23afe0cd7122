#pragma once

#include "CoreSettings.h"
#include "DecayFilterBank.h"
#include "DecaySolver.h"
#include "Glide.h"
#include "ModulationSource.h"

#include <cstdint>
#include <vector>

namespace ember
{
/** The late reverberator: a four-stage, sixteen-channel input diffuser feeding a sixteen-line
    feedback delay network. Each line has a modulated read, two allpasses and a decay filter;
    lines feed each other through a Householder reflection and a fixed permutation, with a
    soft limiter on every line input. Stereo in, stereo out, one sample at a time. */
class ReverbCore
{
public:
    static constexpr int numLines = 16;
    static constexpr int numDiffuserStages = 4;

    ReverbCore();

    /** Sizes and clears all memory: the only place the core allocates. */
    void prepare (double sampleRate, float maxSize);
    /** New targets; the current values glide to them unless a snap was asked for. */
    void setSettings (const CoreSettings& settings);
    /** Makes the next setSettings jump to its targets instead of gliding. */
    void snapOnNextSettings() noexcept { snapPending = true; }
    bool isSnapPending() const noexcept { return snapPending; }
    /** Clears every line and filter and restarts the modulation pattern. */
    void reset() noexcept;

    void process (float inL, float inR, float& outL, float& outR) noexcept;

    /** The same as process for each sample, faster: while nothing glides, the input diffuser
        (which has no feedback) runs channel by channel over chunks of the block. */
    void processBlock (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept;

    const CoreSettings& getSettings() const noexcept { return settings; }
    bool isGliding() const noexcept { return gliding; }
    int getLateLineLength() const noexcept { return lateLength; }
    int getAllpassLineLength() const noexcept { return allpassLength; }
    int getDiffuserLineLength() const noexcept { return diffuserMask + 1; }
    /** The line inputs written on the last sample, after the soft limiter. */
    const float* getLastLineInputs() const noexcept { return lineInputs; }
    /** The current read position of a late line, in samples behind the write index. */
    float getReadPosition (int line) const noexcept { return readPositions[line]; }
    float getCurrentLateLength (int line) const noexcept { return lateLengths.current[(size_t) line]; }
    float getInputGain() const noexcept { return inputGain; }

    /** The decay model behind the current targets: a line's loop time and its solved filter,
        from which its reverberation time at any frequency follows. */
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
    static DecayFilterSetting decayFilterFor (const DecaySpectrum& spectrum, const CoreSettings& settings, double loopSeconds) noexcept;

private:
    static int strideFor (int length) noexcept;
    void computeTargets();
    void glideStep() noexcept;
    void refreshIntegerDelays() noexcept;
    void jumpToTargets() noexcept;
    void stepFreeze() noexcept;
    void readLateLines (float* a) noexcept;
    void runAllpasses (float* a) noexcept;
    void diffuse (float inL, float inR, float* d) noexcept;
    void diffuseChunk (const float* inL, const float* inR, int numSamples) noexcept;
    void runNetwork (const float* d, float& outL, float& outR) noexcept;
    void writeLines (const float* d, const float* y) noexcept;
    void clearState() noexcept;

    double sampleRate = 44100.0;
    CoreSettings settings;
    bool snapPending = true;
    bool gliding = false;

    // Line memory: one block per line set, lines a stride apart.
    std::vector<float> lateMemory, allpassMemory, diffuserMemory;
    int lateLength = 4, lateMask = 3, lateStride = 16, lateWrite = 0;
    int allpassLength = 3, allpassStride = 16, allpassWrite = 0;
    int diffuserMask = 7, diffuserStride = 16, diffuserWrite = 0;

    Glide<numLines, true> lateLengths, allpassA, allpassB;
    Glide<numLines * numDiffuserStages, true> diffuserDelays;
    Glide<1, false> modulationDepth;
    float glide150 = 0.0f, glide50 = 0.0f;
    alignas (16) int allpassWholeA[numLines] {}, allpassWholeB[numLines] {};
    alignas (16) int diffuserWhole[numLines * numDiffuserStages] {};
    // Where each line starts inside its block, in floats.
    alignas (16) int lateRows[numLines] {}, allpassRows[2 * numLines] {}, diffuserRows[numLines * numDiffuserStages] {};
    bool allpassAllWhole = true, diffuserAllWhole = true;
    int diffuserSafeChunk = 1; // samples a chunk may span before its reads meet its own writes

    static constexpr int chunkLength = 64;
    alignas (16) float chunk[numLines][chunkLength] {};

    DecayFilterBank decayFilters;
    ModulationSource modulation;

    double loopSeconds[numLines] {};
    alignas (16) float interpolationState[numLines] {};
    alignas (16) float lineInputs[numLines] {};
    alignas (16) float readPositions[numLines] {};

    float dcCoefficient = 0.0f;
    float dcInput[2] {}, dcOutput[2] {};

    // Freeze: input shut, decay filters bypassed, reads moved onto whole samples.
    float inputGain = 1.0f, inputGainTarget = 1.0f, inputGainStep = 0.0f;
    float freezeFade = 0.0f, freezeFadeCoefficient = 0.0f;
    alignas (16) float frozenPositions[numLines] {};
    bool wasFrozen = false;
};
} // namespace ember
