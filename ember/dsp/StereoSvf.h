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

    /** Computes the coefficients; the cutoff is limited to 0.49 x sampleRate to keep the warp finite. */
    void setCutoff (float hz) noexcept;

    /** One sample of one channel (0 or 1). */
    float process (int channel, float x) noexcept
    {
        auto& s = state[(std::size_t) channel];
        return mode == Mode::highPass ? step<Mode::highPass> (coefficients, s, x)
                                      : step<Mode::lowPass> (coefficients, s, x);
    }

    /** Both channels of a run in place through first, then second, calling alongside (j) for
        every sample j: the recursions of the four filters and of whatever alongside steps
        overlap in one loop, their states and coefficients out of memory for the run. */
    template <typename Alongside>
    static void processInSeries (StereoSvf& first, StereoSvf& second, float* left, float* right, int numSamples,
                                 Alongside&& alongside) noexcept
    {
        const auto firstHigh = first.mode == Mode::highPass, secondHigh = second.mode == Mode::highPass;
        if (firstHigh && ! secondHigh)
            runInSeries<Mode::highPass, Mode::lowPass> (first, second, left, right, numSamples, alongside);
        else if (firstHigh)
            runInSeries<Mode::highPass, Mode::highPass> (first, second, left, right, numSamples, alongside);
        else if (secondHigh)
            runInSeries<Mode::lowPass, Mode::highPass> (first, second, left, right, numSamples, alongside);
        else
            runInSeries<Mode::lowPass, Mode::lowPass> (first, second, left, right, numSamples, alongside);
    }

private:
    struct State
    {
        float ic1 = 0.0f, ic2 = 0.0f;
    };

    struct Coefficients
    {
        float a1 = 1.0f, a2 = 0.0f, a3 = 0.0f;
    };

    template <Mode m>
    static float step (const Coefficients& c, State& s, float x) noexcept
    {
        const auto d = x - s.ic2;
        const auto band = c.a1 * s.ic1 + c.a2 * d;
        const auto low = s.ic2 + c.a2 * s.ic1 + c.a3 * d;
        s.ic1 = 2.0f * band - s.ic1;
        s.ic2 = 2.0f * low - s.ic2;
        if constexpr (m == Mode::highPass)
            return x - damping * band - low;
        else
            return low;
    }

    template <Mode firstMode, Mode secondMode, typename Alongside>
    static void runInSeries (StereoSvf& first, StereoSvf& second, float* left, float* right, int numSamples,
                             Alongside& alongside) noexcept
    {
        const auto c1 = first.coefficients, c2 = second.coefficients;
        auto s1 = first.state, s2 = second.state;
        for (int j = 0; j < numSamples; ++j)
        {
            const auto l = step<firstMode> (c1, s1[0], left[j]);
            const auto r = step<firstMode> (c1, s1[1], right[j]);
            left[j] = step<secondMode> (c2, s2[0], l);
            right[j] = step<secondMode> (c2, s2[1], r);
            alongside (j);
        }
        first.state = s1;
        second.state = s2;
    }

    Mode mode;
    double sampleRate = 44100.0;
    Coefficients coefficients;
    std::array<State, 2> state {};
};
} // namespace ember
