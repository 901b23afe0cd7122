#pragma once

#include <array>
#include <cstddef>

namespace ember
{
/** A two-channel state-variable filter in topology-preserving form, 12 dB per octave, as a
    high-pass or a low-pass with near-Butterworth damping. */
class StereoSvf
{
public:
    enum class Mode
    {
        highPass,
        lowPass
    };

    /** Slightly above sqrt(2), so the response stays a hair on the damped side of Butterworth. */
    static constexpr float damping = 1.4142271f;

    explicit StereoSvf (Mode filterMode = Mode::lowPass) noexcept : mode (filterMode) {}

    /** Takes the sample rate and clears the states; call setCutoff afterwards. */
    void prepare (double newSampleRate) noexcept;
    void reset() noexcept;

    /** Changes the mode; takes effect with the next setCutoff. */
    void setMode (Mode newMode) noexcept { mode = newMode; }
    Mode getMode() const noexcept { return mode; }

    /** Computes the coefficients; the cutoff is limited to 0.49 x sampleRate to keep the warp finite. */
    void setCutoff (float hz) noexcept;

    /** One sample of one channel (0 or 1). */
    float process (int channel, float x) noexcept
    {
        auto& s = state[(std::size_t) channel];
        const auto d = x - s.ic2;
        const auto band = a1 * s.ic1 + a2 * d;
        const auto low = s.ic2 + a2 * s.ic1 + a3 * d;
        s.ic1 = 2.0f * band - s.ic1;
        s.ic2 = 2.0f * low - s.ic2;
        return m0 * x + m1 * band + m2 * low;
    }

private:
    struct State
    {
        float ic1 = 0.0f, ic2 = 0.0f;
    };

    Mode mode;
    double sampleRate = 44100.0;
    float a1 = 1.0f, a2 = 0.0f, a3 = 0.0f;
    float m0 = 0.0f, m1 = 0.0f, m2 = 1.0f;
    std::array<State, 2> state {};
};
} // namespace ember
