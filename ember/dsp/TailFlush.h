#pragma once

#include "DspMath.h"

#include <algorithm>
#include <cmath>

namespace ember
{
/** Clears the tail when a preset loads while it still sounds: the core's output fades out over
    30 ms on a raised cosine, the core is cleared, then its input fades back in over 10 ms. */
class TailFlush
{
public:
    void prepare (double sampleRate) noexcept
    {
        fadeOutLength = std::max (1, (int) roundHalfAway (0.03 * sampleRate));
        fadeInLength = std::max (1, (int) roundHalfAway (0.01 * sampleRate));
        cancel();
    }

    void start() noexcept
    {
        fadeOut = 0;
        fadeIn = -1;
    }
    void cancel() noexcept { fadeOut = fadeIn = -1; }
    bool isFadingOut() const noexcept { return fadeOut >= 0; }
    bool isIdle() const noexcept { return fadeOut < 0 && fadeIn < 0; }

    struct Gains
    {
        float input = 1.0f, output = 1.0f;
        bool clearAfter = false; // the core must be cleared once this sample is out
    };

    /** One sample on. */
    Gains next() noexcept
    {
        Gains g;
        if (fadeIn >= 0)
        {
            g.input = (float) fadeIn / (float) fadeInLength;
            if (++fadeIn >= fadeInLength)
                fadeIn = -1;
        }
        if (fadeOut >= 0)
        {
            g.output = 0.5f + 0.5f * std::cos ((float) pi * (float) fadeOut / (float) fadeOutLength);
            if (++fadeOut >= fadeOutLength)
            {
                g.clearAfter = true;
                fadeOut = -1;
                fadeIn = 0;
            }
        }
        return g;
    }

private:
    int fadeOut = -1, fadeOutLength = 1, fadeIn = -1, fadeInLength = 1;
};
} // namespace ember
