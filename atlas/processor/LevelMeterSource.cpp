/*
 * Gathers a peak, an energy sum and a sample count per channel in atomics until collect() swaps
 * them back to zero. add() first reduces a block in local variables, so the shared values see one
 * update per channel and block. When tellWhenSoundArrives() has armed the flag, the first block
 * louder than silentPeak disarms it and triggers handleAsyncUpdate(); hearing about later sound
 * means arming it again.
 */
#include "LevelMeterSource.h"

namespace atlas
{
void LevelMeterSource::add (const juce::AudioBuffer<float>& block) noexcept
{
    const auto numSamples = block.getNumSamples();
    if (numSamples == 0)
        return;

    const auto channels = juce::jmin (block.getNumChannels(), 2);
    float loudest = 0.0f;
    for (int c = 0; c < channels; ++c)
    {
        const auto* samples = block.getReadPointer (c);
        // Eight partial sums, so the loop runs in vectors rather than one addition after another.
        float peaks[8] {}, energies[8] {};
        int i = 0;
        for (; i + 8 <= numSamples; i += 8)
            for (int k = 0; k < 8; ++k)
            {
                peaks[k] = juce::jmax (peaks[k], std::abs (samples[i + k]));
                energies[k] += samples[i + k] * samples[i + k];
            }
        // Fewer than eight samples remain, so k stays inside the arrays: of 20 samples, the last
        // four go to partial sums 0 to 3.
        for (int k = 0; i < numSamples; ++i, ++k)
        {
            peaks[k] = juce::jmax (peaks[k], std::abs (samples[i]));
            energies[k] += samples[i] * samples[i];
        }
        float blockPeak = 0.0f, blockEnergy = 0.0f;
        for (int k = 0; k < 8; ++k)
        {
            blockPeak = juce::jmax (blockPeak, peaks[k]);
            blockEnergy += energies[k];
        }

        loudest = juce::jmax (loudest, blockPeak);
        auto stored = peak[c].load (std::memory_order_relaxed);
        // A failed exchange reloads stored, so the loop also ends once the stored peak is at least
        // as high.
        while (blockPeak > stored && ! peak[c].compare_exchange_weak (stored, blockPeak))
        {}

        auto sum = energy[c].load (std::memory_order_relaxed);
        while (! energy[c].compare_exchange_weak (sum, sum + blockEnergy))
        {}

        count[c].fetch_add (numSamples);
    }
    numChannels.store (channels, std::memory_order_relaxed);

    // Posting a message may wait on the queue's lock, but only this first block after silence does.
    if (loudest > silentPeak && waitingForSound.load (std::memory_order_relaxed) && waitingForSound.exchange (false))
        triggerAsyncUpdate();
}

void LevelMeterSource::handleAsyncUpdate()
{
    listeners.call ([] (Listener& l) { l.soundArrived(); });
}

LevelMeterSource::Reading LevelMeterSource::collect() noexcept
{
    Reading reading;
    for (int c = 0; c < 2; ++c)
    {
        // A block added between these exchanges may leave its energy and count in this reading and
        // its peak in the next.
        reading.peak[c] = peak[c].exchange (0.0f);
        reading.energy[c] = energy[c].exchange (0.0f);
        reading.count[c] = count[c].exchange (0);
    }
    reading.numChannels = getNumChannels();
    return reading;
}
} // namespace atlas
