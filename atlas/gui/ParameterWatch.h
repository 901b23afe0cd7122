#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace atlas
{
/** Calls a function on the message thread after any of some parameters changed, on whichever
    thread they changed (automation arrives on the audio thread), so that what shows a parameter
    need not look for changes all the time. Changes close together come as one call; with a
    minimum interval, calls come at most that often while changes keep coming, and the first
    one straight away. */
class ParameterWatch : private juce::AudioProcessorParameter::Listener, private juce::AsyncUpdater, private juce::Timer
{
public:
    ParameterWatch (juce::Array<juce::AudioProcessorParameter*> parameters, std::function<void()> onChange,
                    int minimumIntervalMs = 0);
    ~ParameterWatch() override;

private:
    void parameterValueChanged (int, float) override;
    void parameterGestureChanged (int, bool) override {}
    void handleAsyncUpdate() override;
    void timerCallback() override;

    juce::Array<juce::AudioProcessorParameter*> watched;
    std::function<void()> onChange;
    int minimumIntervalMs;
    std::atomic<bool> changed { false };

    JUCE_DECLARE_NON_COPYABLE (ParameterWatch)
};
} // namespace atlas
