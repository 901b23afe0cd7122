#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ember
{
/** Sixteen slowly wandering random values in (-1, 1), one per delay line: smoothed xorshift
    noise stepped every millisecond and interpolated between steps. Deterministic: every
    reset restarts the very same pattern. */
class ModulationSource
{
public:
    static constexpr int numChannels = 16;

    void prepare (double sampleRate);
    /** Back to the state right after prepare. */
    void reset() noexcept;

    /** One sample on. */
    void advance() noexcept
    {
        phase += increment;
        if (phase >= 1.0)
        {
            phase -= 1.0;
            state.previous = state.next;
            stepGenerators();
        }
    }

    /** All sixteen values at once. */
    void values (float* out) const noexcept
    {
        const auto t = (float) phase;
        for (std::size_t c = 0; c < numChannels; ++c)
            out[c] = state.previous[c] + (state.next[c] - state.previous[c]) * t;
    }

    float value (int channel) const noexcept
    {
        const auto c = (std::size_t) channel;
        return state.previous[c] + (state.next[c] - state.previous[c]) * (float) phase;
    }

private:
    struct State
    {
        std::array<std::uint32_t, numChannels> generators {};
        std::array<float, numChannels> smooth1 {}, smooth2 {}, previous {}, next {};
    };

    void stepGenerators() noexcept;

    State state, snapshot;
    float coefficient = 0.0f;
    float normaliser = 1.0f;
    double phase = 0.0;
    double increment = 0.0;
};
} // namespace ember
