#pragma once

#include "Simd.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>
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

    /** The signal delay samples ago; meant for 1 <= delay <= size() - 4, masked so that no delay
        reads outside the ring. `later` more samples may have been written since: they add to
        the whole delay, so the fraction stays exactly as given. */
    float read (float delay, int later = 0) const noexcept
    {
        const auto whole = (int) delay;
        const auto f = delay - (float) whole;
        // Position of delay `whole`, offset by a full ring so that the neighbours never go negative.
        const auto base = writeIndex + mask - ((whole + later) & mask);
        return hermite (buffer[(std::size_t) ((base + 1) & mask)], buffer[(std::size_t) (base & mask)],
                        buffer[(std::size_t) ((base - 1) & mask)], buffer[(std::size_t) ((base - 2) & mask)], f);
    }

    /** Adds gain times the last numSamples written, each read at the same delay, to out. */
    void addRun (float delay, float gain, int numSamples, float* out) const noexcept
    {
        const auto whole = (int) delay;
        const auto f = delay - (float) whole;
        // Sample j's x0 sits at first + j; its neighbours reach from first - 2 to first + j + 1.
        const auto first = (writeIndex - numSamples - whole) & mask;
        if (first < 2 || first + numSamples + 1 > mask)
        {
            for (int j = 0; j < numSamples; ++j)
                out[j] += gain * read (delay, numSamples - 1 - j);
            return;
        }
        const auto* x = buffer.data() + first;
        int j = 0;
        using simd::Float4;
        const auto g = Float4::broadcast (gain), fraction = Float4::broadcast (f);
        for (; j + 4 <= numSamples; j += 4)
        {
            const auto sum = Float4::loadUnaligned (out + j)
                             + g * hermite (Float4::loadUnaligned (x + j + 1), Float4::loadUnaligned (x + j), Float4::loadUnaligned (x + j - 1),
                                            Float4::loadUnaligned (x + j - 2), fraction);
            sum.storeUnaligned (out + j);
        }
        for (; j < numSamples; ++j)
            out[j] += gain * hermite (x[j + 1], x[j], x[j - 1], x[j - 2], f);
    }

    int size() const noexcept { return (int) buffer.size(); }

private:
    /** Four-point, third-order Hermite from x0 (fraction 0) towards the older x1; xm is the sample
        after x0, x2 the one before x1. For a float and for four lanes alike. */
    template <typename T>
    static T hermite (T xm, T x0, T x1, T x2, T f) noexcept
    {
        const auto constant = [] (float c) {
            if constexpr (std::is_same_v<T, float>)
                return c;
            else
                return T::broadcast (c);
        };
        const auto half = constant (0.5f), twoAndHalf = constant (2.5f), two = constant (2.0f), oneAndHalf = constant (1.5f);
        return x0 + f * (half * (x1 - xm) + f * ((xm - twoAndHalf * x0 + two * x1 - half * x2) + f * (oneAndHalf * (x0 - x1) + half * (x2 - xm))));
    }

    std::vector<float> buffer;
    int mask = 0;
    int writeIndex = 0;
};
} // namespace ember
