#pragma once

#include "ParameterLayout.h"

#include <atomic>

namespace ember
{
/** Tundra Reverb's processor: the parameter set, the reverb behind the framework's hooks,
    its tail report and the upgrade of states saved before "Equal Power Mix" existed. */
class EmberProcessor : public atlas::AtlasProcessor,
                       private juce::AudioProcessorParameter::Listener,
                       private juce::ValueTree::Listener
{
public:
    static inline const juce::String productCode { "Ember" };

    EmberProcessor();
    ~EmberProcessor() override;

    double getTailLengthSeconds() const override;
    juce::AudioProcessorEditor* createEditor() override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    void prepareEffect (double sampleRate, int maximumBlockSize) override;
    void processEffect (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain) override;
    void resetEffect() override;
    void processEffectBypassed (juce::AudioBuffer<float>& main) override;

    /** Adds "levelMatch" = off to a saved state that predates it; anything else passes unchanged. */
    static juce::MemoryBlock upgradeLevelMatch (const void* data, int sizeInBytes);

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    template <typename Parameter>
    Parameter* parameter (const juce::String& id);

    juce::AudioParameterFloat *size, *decay, *predelay, *early, *diffusion, *modulation, *lowDecay, *highDecay,
        *lowCut, *highCut, *width, *ducking, *mix, *output;
    juce::AudioParameterChoice* style;
    juce::AudioParameterBool *freeze, *levelMatch, *externalSc;

    double sampleRate = 44100.0;

    // Raised from any thread by the listeners, consumed by the audio thread.
    std::atomic<bool> bypassSeen { false };
    std::atomic<bool> presetChanged { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmberProcessor)
};
} // namespace ember
