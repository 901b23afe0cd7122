#pragma once

#include <algorithm>
#include <cmath>

namespace ember
{
constexpr double pi = 3.14159265358979323846;

/** The bilinear transform's prewarped g = tan(pi f / fs), with f kept below Nyquist. */
inline double prewarp (double hz, double sampleRate) noexcept
{
    return std::tan (pi * std::min (hz, 0.49 * sampleRate) / sampleRate);
}

/** The smallest power of two greater than x. */
inline int powerOfTwoAbove (int x) noexcept
{
    int p = 1;
    while (p <= x)
        p <<= 1;
    return p;
}

/** Rounds halves away from zero, as std::round does, whatever the rounding mode. */
inline double roundHalfAway (double x) noexcept { return std::round (x); }

/** The distance between rings of `length` floats kept in one block: an odd number of 16-float
    groups, so the rings do not all map onto the same cache sets. */
inline int ringStride (int length) noexcept
{
    auto groups = (length - 1 + 16) / 16;
    if (groups % 2 == 0)
        ++groups;
    return groups * 16;
}
} // namespace ember
