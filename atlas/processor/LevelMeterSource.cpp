#include "LevelMeterSource.h"

namespace atlas
{
void LevelMeterSource::add (const juce::AudioBuffer<float>& block) noexcept
{
    const auto numSamples = block.getNumSamples();
    if (numSamples == 0)
        return;

    const auto channels = juce::jmin (block.getNumChannels(), 2);
    for (int c = 0; c < channels; ++c)
    {
        const auto* samples = block.getReadPointer (c);
        float blockPeak = 0.0f, blockEnergy = 0.0f;
        for (int i = 0; i < numSamples; ++i)
        {
            blockPeak = juce::jmax (blockPeak, std::abs (samples[i]));
            blockEnergy += samples[i] * samples[i];
        }

        auto stored = peak[c].load (std::memory_order_relaxed);
        while (blockPeak > stored && ! peak[c].compare_exchange_weak (stored, blockPeak))
        {
        }

        auto sum = energy[c].load (std::memory_order_relaxed);
        while (! energy[c].compare_exchange_weak (sum, sum + blockEnergy))
        {
        }

        count[c].fetch_add (numSamples);
    }
    numChannels.store (channels, std::memory_order_relaxed);
}

LevelMeterSource::Reading LevelMeterSource::collect() noexcept
{
    Reading reading;
    for (int c = 0; c < 2; ++c)
    {
        reading.peak[c] = peak[c].exchange (0.0f);
        reading.energy[c] = energy[c].exchange (0.0f);
        reading.count[c] = count[c].exchange (0);
    }
    reading.numChannels = getNumChannels();
    return reading;
}
} // namespace atlas
