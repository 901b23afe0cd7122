#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace ember
{
/** A power-of-two ring of input samples read at a fractional delay with 4-point, third-order
    Hermite interpolation. Delay 0 is the sample written last. */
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

    /** Sizes the ring (the only allocation) and clears it; lengthPowerOfTwo must be a power of two. */
    void prepare (int lengthPowerOfTwo)
    {
        buffer.assign ((std::size_t) std::max (lengthPowerOfTwo, 4), 0.0f);
        mask = (int) buffer.size() - 1;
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
        writeIndex = (writeIndex + 1) & mask;
    }

    /** The signal delay samples ago; meant for 1 <= delay <= size() - 4, masked so that no delay reads outside the ring. */
    float read (float delay) const noexcept
    {
        const auto whole = (int) delay;
        const auto f = delay - (float) whole;
        // Position of delay `whole`, offset by a full ring so that the neighbours never go negative.
        const auto base = writeIndex + mask - (whole & mask);
        const auto xm = buffer[(std::size_t) ((base + 1) & mask)];
        const auto x0 = buffer[(std::size_t) (base & mask)];
        const auto x1 = buffer[(std::size_t) ((base - 1) & mask)];
        const auto x2 = buffer[(std::size_t) ((base - 2) & mask)];
        return x0 + f * (0.5f * (x1 - xm) + f * ((xm - 2.5f * x0 + 2.0f * x1 - 0.5f * x2) + f * (1.5f * (x0 - x1) + 0.5f * (x2 - xm))));
    }

    int size() const noexcept { return (int) buffer.size(); }

private:
    std::vector<float> buffer;
    int mask = 0;
    int writeIndex = 0;
};
} // namespace ember
