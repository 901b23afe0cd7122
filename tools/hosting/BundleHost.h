#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tundra::hosting
{
/** What a host learns about a bundle before creating it. */
struct LoadedPlugin
{
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error;

    explicit operator bool() const { return instance != nullptr; }
};

/** Loads the first plug-in of a VST3 bundle the way a host does, through JUCE's VST3 hosting.
    Needs a running message manager (juce::ScopedJuceInitialiser_GUI) on the calling thread. */
LoadedPlugin loadVst3 (const juce::File& bundle, double sampleRate, int blockSize);

/** Buses, then every parameter with its name and current text, one per line. */
juce::String describe (juce::AudioPluginInstance& instance);

/** Prepares the instance for blockSize and renders the stereo input through it in blocks of
    that size (the last one shorter), as a host plays a clip; returns the stereo output. */
juce::AudioBuffer<float> render (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input,
                                 double sampleRate, int blockSize);
} // namespace tundra::hosting
