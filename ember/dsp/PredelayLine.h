#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace ember
{
/** A power-of-two ring of input samples read at a fractional delay with 4-point, third-order
    Hermite interpolation. Delay 0 is the sample written last. Every sample is stored twice, a
    ring length apart, so that any stretch of the ring lies in one piece: a run reads straight on. */
class PredelayLine
{
public:
    /** The ring length for a sample rate: room for 555 ms plus the interpolator's guard samples. */
    static int lengthFor (double sampleRate) noexcept
    {
        const auto needed = (long long) std::ceil (0.555 * sampleRate) + 3;
        int length = 1;
        while (length <= needed)
            length <<= 1;
        return length;
    }

    /** The interpolator's weights for a fraction, each scaled by gain: sample j of a run is
        newer * x[j + 1] + at * x[j] + older * x[j - 1] + oldest * x[j - 2]. */
    struct Tap
    {
        const float* x;
        float newer, at, older, oldest;
    };

    /** Sizes the ring (the only allocation) and clears it; lengthPowerOfTwo must be a power of two. */
    void prepare (int lengthPowerOfTwo)
    {
        const auto length = std::max (lengthPowerOfTwo, 4);
        buffer.assign ((std::size_t) (2 * length), 0.0f);
        mask = length - 1;
        writeIndex = 0;
    }

    void reset() noexcept
    {
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        writeIndex = 0;
    }

    void write (float x) noexcept
    {
        buffer[(std::size_t) writeIndex] = x;
        buffer[(std::size_t) (writeIndex + size())] = x;
        writeIndex = (writeIndex + 1) & mask;
    }

    void writeRun (const float* x, int numSamples) noexcept
    {
        for (int done = 0; done < numSamples;)
        {
            const auto n = std::min (numSamples - done, size() - writeIndex);
            std::copy (x + done, x + done + n, buffer.data() + writeIndex);
            std::copy (x + done, x + done + n, buffer.data() + writeIndex + size());
            writeIndex = (writeIndex + n) & mask;
            done += n;
        }
    }

    /** The signal delay samples ago; meant for 1 <= delay <= size() - 4, masked so that no delay
        reads outside the ring. `later` more samples may have been written since: they add to
        the whole delay, so the fraction stays exactly as given. */
    float read (float delay, int later = 0) const noexcept
    {
        const auto tap = tapForRun (delay, 1.0f, later + 1);
        return (tap.newer * tap.x[1] + tap.at * tap.x[0]) + (tap.older * tap.x[-1] + tap.oldest * tap.x[-2]);
    }

    /** Where the last numSamples written sit, each read at the same delay and scaled by gain;
        numSamples + delay must stay within size() - 3. */
    Tap tapForRun (float delay, float gain, int numSamples) const noexcept
    {
        const auto whole = (int) delay;
        const auto f = delay - (float) whole;
        // x[0] of the run's first sample, placed so that x[-2] to x[numSamples] lie in the buffer.
        const auto first = ((writeIndex - numSamples - whole - 2) & mask) + 2;
        const auto ff = f * f, fff = ff * f;
        return { buffer.data() + first, gain * (0.5f * (ff - fff) - 0.5f * (f - ff)),
                 gain * (1.0f - 2.5f * ff + 1.5f * fff), gain * (0.5f * f + 2.0f * ff - 1.5f * fff),
                 gain * (0.5f * (fff - ff)) };
    }

    int size() const noexcept { return mask + 1; }

private:
    std::vector<float> buffer;
    int mask = 0;
    int writeIndex = 0;
};
} // namespace ember
