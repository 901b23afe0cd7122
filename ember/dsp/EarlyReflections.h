#pragma once

#include "Glide.h"
#include "PredelayLine.h"

namespace ember
{
/** The pre-delay and the early reflections: each side's input goes into a ring that is read at
    the pre-delay (the late reverb's feed) and at eight taps spread by the spacing (the early
    sound). While neither glides, every read runs over the whole run at once. */
class EarlyReflections
{
public:
    /** The longest run process takes. */
    static constexpr int maxRun = 256;

    /** Sizes the rings (the only allocation) and clears them. */
    void prepare (double sampleRate);
    void reset() noexcept;

    /** The pre-delay in samples and the spacing (a factor on the tap times); both glide over
        about 20 ms unless jump. */
    void setTargets (float predelaySamples, float spacing, bool jump) noexcept;

    /** Whether the pre-delay or the spacing is still on its way to its target. */
    bool isGliding() const noexcept { return ! (predelay.isSettled() && spacing.isSettled()); }

    /** Takes numSamples of input, then gives each sample's late feed and early sound; level[j]
        scales sample j's early sound (where it is 0 the taps are not read at all). */
    void process (const float* inL, const float* inR, const float* level, int numSamples, float* lateL, float* lateR,
                  float* earlyL, float* earlyR) noexcept;

private:
    /** Two cascaded one-pole stages, each landing on what it follows once within a millionth. */
    struct TwoPoleSmoother
    {
        static constexpr float snapDistance = 1.0e-6f;
        float s1 = 0, s2 = 0, target = 0;
        void jumpTo (float value) noexcept { s1 = s2 = target = value; }
        bool isSettled() const noexcept { return s1 == target && s2 == target; }
        float next (float c) noexcept
        {
            s1 = glideTowards (s1, target, c, snapDistance);
            s2 = glideTowards (s2, s1, c, snapDistance);
            return s2;
        }
    };

    void processGliding (const float* level, int numSamples, float* late[2], float* early[2]) noexcept;

    PredelayLine lines[2];
    TwoPoleSmoother predelay, spacing;
    float coefficient = 0.0f, samplesPerMs = 44.1f, highestDelay = 1.0f;
};
} // namespace ember
