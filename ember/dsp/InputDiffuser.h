#pragma once

#include "Glide.h"
#include "RingClearing.h"
#include "Simd.h"

#include <vector>

namespace ember
{
/** The core's input diffuser: a DC blocker, then four stages of sixteen delays, each stage
    followed by sign flips and a 16-point Hadamard mix. It has no feedback, so it runs channel by
    channel over a run of samples. */
class InputDiffuser
{
public:
    static constexpr int numChannels = 16;
    static constexpr int numStages = 4;
    static constexpr int maxRun = 64;

    /** Sizes and clears the delay memory for sizes up to maxSize: the only allocation. */
    void prepare (double sampleRate, float maxSize);
    void reset() noexcept;

    /** New delay targets for a size and a diffusion (0 to 1). */
    void setTargets (double size, double diffusion) noexcept;
    void jumpToTargets() noexcept;
    bool isSettled() const noexcept { return delays.isSettled(); }
    /** Steps the glides through the next run, keeping each sample's delays for process; returns
        whether a delay still moves. */
    bool glideOver (int numSamples, float coefficient) noexcept;

    /** The longest run process may take now: a run writes every sample before it reads, so its
        reads must not reach back to slots it has written over (gliding delays included). */
    int longestRun() const noexcept { return safeRun; }

    /** Diffuses numSamples (at most longestRun and maxRun) into out[channel][sample], which
        must be 32-byte aligned. V is the lanes' type (ReverbCoreKernels.h). */
    template <typename V>
    void process (const float* inL, const float* inR, int numSamples, float (*out)[maxRun]) noexcept;

    int lineLength() const noexcept { return mask + 1; }

private:
    void refreshWholeDelays() noexcept;

    std::vector<float> memory; // one ring per stage and channel, a stride apart
    int mask = 7, stride = 16, write = 0;
    static constexpr int numDelays = numChannels * numStages;
    Glide<numDelays, true> delays;
    int whole[numDelays] {};
    int safeRun = 1;
    int reach = 2; // samples behind the write index the reads may reach
    RingClearing clearing;
    int glidedRun = 0; // samples of delaysByTime the next run reads
    float delaysByTime[maxRun][numDelays] {};
    double msToSamples = 44.1;
    float dcCoefficient = 0.0f;
    float dcInput[2] {}, dcOutput[2] {};
};
} // namespace ember
