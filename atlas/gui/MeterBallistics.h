#pragma once

#include <array>
#include <optional>

namespace atlas
{
/** How a peak meter moves, apart from any drawing: per channel a bar that jumps up to a new peak
    and falls at 15 dB a second, a hold marker that stays 1.5 s, a clip lamp that stays lit until
    a reset, and the loudest peak since the last reset. Driven once per display frame. */
class MeterBallistics
{
public:
    static constexpr float floorDb = -120.0f;
    static constexpr float clipDb = -0.001f;
    static constexpr float fallDbPerSecond = 15.0f;
    static constexpr double holdSeconds = 1.5;

    struct Channel
    {
        float level = floorDb; ///< dB
        float hold = floorDb;  ///< dB
        double holdTime = 0.0; ///< seconds on the meter's clock
        bool clip = false;
    };

    /** One frame, seconds after the last: each channel's peak since then (linear), or nothing
        when no audio arrived for it. */
    void process (double seconds, const std::array<std::optional<float>, 2>& peaks);

    /** Forgets the peak: the holds go to the current levels, the lamps go out, the loudest peak
        to the floor. */
    void reset();

    const Channel& channel (int index) const { return channels[(size_t) index]; }
    float loudestPeak() const noexcept { return loudest; }

    /** A linear peak in dB, the floor for silence. */
    static float toDb (float peak);

private:
    std::array<Channel, 2> channels;
    float loudest = floorDb;
    double clock = 0.0;
};
} // namespace atlas
