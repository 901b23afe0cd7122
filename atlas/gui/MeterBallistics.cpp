/*
 * Moves each channel's bar, hold marker and clip lamp on by one frame, in dB; process advances the
 * clock that dates the holds, and reset redates them without rewinding it.
 */
#include "atlas/gui/MeterBallistics.h"

#include <algorithm>
#include <cmath>

namespace atlas
{
float MeterBallistics::toDb (float peak)
{
    return peak > 0.0f ? std::max (floorDb, 20.0f * std::log10 (peak)) : floorDb;
}

void MeterBallistics::process (double seconds, const std::array<std::optional<float>, 2>& peaks)
{
    clock += seconds;
    for (size_t c = 0; c < channels.size(); ++c)
    {
        auto& ch = channels[c];
        const auto d = peaks[c] ? toDb (*peaks[c]) : floorDb;
        ch.level = std::max ({ floorDb, ch.level - fallDbPerSecond * (float) seconds, d });
        // With d at or above the hold, level equals d. On expiry the marker drops to the bar: 1.5
        // s after a 0 dB peak, silence leaves it near -22.5 dB.
        if (d >= ch.hold || clock - ch.holdTime > holdSeconds)
        {
            ch.hold = ch.level;
            ch.holdTime = clock;
        }
        if (peaks[c])
        {
            ch.clip = ch.clip || d >= clipDb;
            loudest = std::max (loudest, d);
        }
    }
}

void MeterBallistics::reset()
{
    for (auto& ch : channels)
    {
        ch.hold = ch.level;
        ch.holdTime = clock;
        ch.clip = false;
    }
    loudest = floorDb;
}
} // namespace atlas
