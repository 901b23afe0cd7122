#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace atlas
{
/** Delays the dry signal to line up with the product's latency; delay changes cross-fade
    along a raised cosine, and a change asked for mid-fade waits for the fade to end. */
class DryDelayLine
{
public:
    static constexpr int ringLength = 131072;
    static constexpr int mask = ringLength - 1;

    /** Sizes the ring for the channel count (allocating only when it changes) and clears it. */
    void prepare (int numChannels, double sampleRate);
    /** Clears the ring and drops every delay, fade and pending request. */
    void reset() noexcept;

    /** Switches to a delay at once, with no fade. */
    void setDelayImmediately (int delaySamples) noexcept;
    /** Asks for a delay, faded over fadeSamples (at once when fadeSamples <= 0). */
    void requestDelay (int delaySamples, int fadeSamples) noexcept;

    /** Writes numChannels x numSamples of input and reads the delayed signal into output. */
    void process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, int numChannels,
                  int numSamples) noexcept;

    int getDelay() const noexcept { return delay; }
    int getPendingDelay() const noexcept { return pending; }
    int getFadeLength() const noexcept { return fadeLength; }

private:
    juce::AudioBuffer<float> ring;
    int writePosition = 0;
    int delay = 0, previousDelay = 0;
    int fadeCountdown = 0, runningFadeLength = 0;
    int pending = -1;
    int fadeLength = 441;
};
} // namespace atlas
