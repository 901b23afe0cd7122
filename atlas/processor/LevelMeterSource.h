#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>

namespace atlas
{
/** Output levels handed from the audio thread to the editor without locks: the audio thread
    only adds, the editor takes everything by exchange, so a racing block is split, never lost.
    A meter at rest need not collect: it asks to hear when sound comes, and the first block with
    any sends one message to the message thread, so silence costs the editor nothing. */
class LevelMeterSource : private juce::AsyncUpdater
{
public:
    /** Hears, on the message thread, that sound arrived after a meter asked to be told. */
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void soundArrived() = 0;
    };

    /** Below this a peak shows nowhere (the readout's floor is -100 dB). */
    static constexpr float silentPeak = 1.0e-5f;

    ~LevelMeterSource() override { cancelPendingUpdate(); }

    /** Message thread. */
    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** Message thread: the next block with sound tells the listeners, once. */
    void tellWhenSoundArrives() noexcept { waitingForSound.store (true); }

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
    std::atomic<bool> waitingForSound { false };
    juce::ListenerList<Listener> listeners;

    void handleAsyncUpdate() override;
};
} // namespace atlas
