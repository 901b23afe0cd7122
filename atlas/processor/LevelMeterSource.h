#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace atlas
{
/** Output levels handed from the audio thread to the editor without locks: the audio thread
    only adds, the editor takes everything by exchange, so a racing block is split, never lost. */
class LevelMeterSource
{
public:
    struct Reading
    {
        float peak[2] {};
        float energy[2] {};
        int count[2] {};
        int numChannels = 0;
    };

    /** Audio thread: raises the peaks and adds the energy and sample count of one block. */
    void add (const juce::AudioBuffer<float>& block) noexcept;

    /** Message thread: everything added since the last collection; counts of 0 mean no audio came. */
    Reading collect() noexcept;

    int getNumChannels() const noexcept { return numChannels.load (std::memory_order_relaxed); }

private:
    std::atomic<float> peak[2] {};
    std::atomic<float> energy[2] {};
    std::atomic<int> count[2] {};
    std::atomic<int> numChannels { 2 };
};
} // namespace atlas
