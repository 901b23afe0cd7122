#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace atlas
{
/** The two-stage K-weighting of ITU-R BS.1770 (high shelf, then high pass) for two channels. */
class KWeightingFilter
{
public:
    struct Biquad
    {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    };

    void prepare (double sampleRate);
    void reset();

    /** One sample of one channel (0 or 1) through both stages. */
    double process (int channel, double x) noexcept
    {
        for (int s = 0; s < 2; ++s)
        {
            auto& st = state[(size_t) channel][(size_t) s];
            const auto& k = stages[(size_t) s];
            const auto y = k.b0 * x + st.s1;
            st.s1 = k.b1 * x - k.a1 * y + st.s2;
            st.s2 = k.b2 * x - k.a2 * y;
            x = y;
        }
        return x;
    }

    const Biquad& stage (int index) const { return stages[(size_t) index]; }

private:
    struct State
    {
        double s1 = 0, s2 = 0;
    };
    std::array<Biquad, 2> stages;
    std::array<std::array<State, 2>, 2> state {};
};

/** Match: scales the product's output towards the loudness of the dry input, measured over a
    sliding three-second window of 100 ms blocks, and publishes the gain for the editor. */
class LevelMatcher
{
public:
    static constexpr int ringSize = 30;
    static constexpr int blocksBeforeFirstTarget = 5;
    static constexpr double gateMeanSquare = 1.1724653045822956e-7; // 10^-6.9309, -70 LUFS
    static constexpr float gainLimitDb = 24.0f;

    void prepare (double sampleRate);
    void reset();

    /** Measures dry and wet and scales wet in place; with enabled false the gain glides to 1. */
    void process (const juce::AudioBuffer<float>& dry, juce::AudioBuffer<float>& wet, int channels, int numSamples,
                  bool enabled) noexcept;

    float getGainDb() const noexcept { return publishedGainDb.load (std::memory_order_relaxed); }
    const KWeightingFilter& getFilter() const noexcept { return dryFilter; }

private:
    void completeBlock() noexcept;
    void publish() noexcept;

    KWeightingFilter dryFilter, wetFilter;
    int blockLength = 4410;
    int blockCount = 0;
    double blockDrySum = 0, blockWetSum = 0;
    std::array<double, ringSize> dryRing {}, wetRing {};
    int ringIndex = 0;
    int filled = 0;
    bool active = false;
    double gain = 1, targetGain = 1;
    double smoothing = 0;
    std::atomic<float> publishedGainDb { 0.0f };
};
} // namespace atlas
