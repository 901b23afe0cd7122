#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <cstring>

namespace atlas
{
/** The largest sample magnitude a product ever receives. */
inline constexpr float maxCleanMagnitude = 1000000.0f;

/** NaN and infinity become 0 and runaway values are limited, so one bad host sample cannot
    poison a product's filters. Works on the bits, so it stays right under fast-math. */
inline float cleanSample (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    if ((bits & 0x7f800000u) == 0x7f800000u)
        return 0.0f;
    return juce::jlimit (-maxCleanMagnitude, maxCleanMagnitude, x);
}

inline void cleanBuffer (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (buffer.hasBeenCleared())
        return;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        auto* samples = buffer.getWritePointer (c);
        for (int i = 0; i < numSamples; ++i)
            samples[i] = cleanSample (samples[i]);
    }
}
} // namespace atlas
