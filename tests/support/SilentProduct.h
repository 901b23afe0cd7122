#pragma once

#include "atlas/processor/AtlasProcessor.h"

namespace tundra::test
{
/** A product that does nothing to the sound: for tests of the framework around it, with the
    parameters, code and factory presets a test gives it. */
class SilentProduct : public atlas::AtlasProcessor
{
public:
    SilentProduct (ParameterList parameters, const juce::String& code, std::vector<atlas::FactoryPreset> presets = {})
        : atlas::AtlasProcessor (std::move (parameters), code, std::move (presets), {})
    {}

    void prepareEffect (double, int) override {}
    void processEffect (juce::AudioBuffer<float>&, juce::AudioBuffer<float>*) override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
};
} // namespace tundra::test
