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

    /** numSamples on without computing the values in between, for a core that sleeps through
        silence; catchUp() must follow before the values are read again. */
    void skip (int numSamples) noexcept
    {
        phase += increment * numSamples;
        const auto steps = (int) phase;
        phase -= steps;
        for (int i = 0; i < steps; ++i)
        {
            state.smooth2Before = state.smooth2;
            stepNoise();
        }
        stepsSkipped += steps;
    }

    /** The values after a skip: only the last two steps need their shaping. */
    void catchUp() noexcept
    {
        if (stepsSkipped == 0)
            return;
        if (stepsSkipped > 1)
            shape (state.smooth2Before, state.previous);
        else
            state.previous = state.next;
        shape (state.smooth2, state.next);
        stepsSkipped = 0;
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
        std::array<float, numChannels> smooth2Before {}; // while skipping
    };

    void stepGenerators() noexcept;
    /** The generators and their smoothing, without the shaping into (-1, 1). */
    void stepNoise() noexcept;
    void shape (const std::array<float, numChannels>& smoothed, std::array<float, numChannels>& out) const noexcept;

    State state, snapshot;
    float coefficient = 0.0f;
    float normaliser = 1.0f;
    double phase = 0.0;
    double increment = 0.0;
    int stepsSkipped = 0;
};
} // namespace ember
