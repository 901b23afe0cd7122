#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace atlas
{
/** Hides the step a reset leaves in the output: the first sample after it continues from the
    last sample before it, and the offset dies away along a half cosine, across blocks if needed. */
class DeClicker
{
public:
    void prepare (double sampleRate) noexcept
    {
        length = juce::jmax (1, juce::roundToInt (sampleRate * 0.007));
        position = length;
        armed = false;
        last[0] = last[1] = 0.0f;
    }

    void arm() noexcept { armed = true; }

    /** Applies the running de-click to the block and remembers its last samples. */
    void process (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
    {
        const auto channels = juce::jmin (numChannels, buffer.getNumChannels(), 2);
        if (armed && numSamples > 0)
        {
            for (int c = 0; c < channels; ++c)
                offset[c] = last[c] - buffer.getSample (c, 0);
            position = 0;
            armed = false;
        }

        if (position < length)
        {
            const auto end = juce::jmin (position + numSamples, length);
            for (int c = 0; c < channels; ++c)
            {
                auto* samples = buffer.getWritePointer (c);
                for (int j = position; j < end; ++j)
                    samples[j - position] +=
                        0.5f * (1.0f + std::cos (juce::MathConstants<float>::pi * (float) j / (float) length))
                        * offset[c];
            }
            position = end;
        }

        if (numSamples > 0)
            for (int c = 0; c < channels; ++c)
                last[c] = buffer.getSample (c, numSamples - 1);
    }

private:
    int length = 309;
    int position = 309;
    bool armed = false;
    float last[2] {};
    float offset[2] {};
};
} // namespace atlas
