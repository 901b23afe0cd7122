#pragma once

#include <algorithm>

namespace ember
{
/** Clears a block of power-of-two rings (rows a stride apart, one write index for all) after a
    reset only as far back as reads reach, and further once they reach further: a reset then
    costs what the current delays use, not the whole memory. */
class RingClearing
{
public:
    /** Everything behind the write index is clean (freshly allocated memory). */
    void markAllClean (int ringLength) noexcept { cleanBehind = ringLength; }
    /** After a reset, with the write index back at 0: nothing behind it is clean yet. */
    void markDirty() noexcept { cleanBehind = 0; }

    bool isAllClean (int ringLength) const noexcept { return cleanBehind >= ringLength; }

    /** Makes the `reach` samples behind the write index clean, clearing what is not yet. */
    void ensureClean (float* memory, int rows, int stride, int mask, int write, int reach) noexcept
    {
        reach = std::min (reach, mask + 1);
        if (reach <= cleanBehind)
            return;
        // The slots from reach back to cleanBehind back, oldest first, wrapping once at most.
        const auto start = (write - reach) & mask;
        const auto count = reach - cleanBehind;
        const auto first = std::min (count, mask + 1 - start);
        for (int row = 0; row < rows; ++row)
        {
            auto* ring = memory + row * stride;
            std::fill (ring + start, ring + start + first, 0.0f);
            std::fill (ring, ring + (count - first), 0.0f);
        }
        cleanBehind = reach;
    }

    /** numSamples more were written: they are clean as far as any read is concerned. */
    void advance (int numSamples, int ringLength) noexcept
    {
        cleanBehind = std::min (cleanBehind + numSamples, ringLength);
    }

private:
    int cleanBehind = 0;
};
} // namespace ember
