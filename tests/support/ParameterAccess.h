#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tundra::test
{
/** A parameter's plain value, by ID. */
inline float plainValue (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    auto* p = state.getParameter (id);
    return p->convertFrom0to1 (p->getValue());
}

/** Sets a parameter from a plain value, by ID, as a host would. */
inline void setPlainValue (juce::AudioProcessorValueTreeState& state, const juce::String& id, float value)
{
    auto* p = state.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}
} // namespace tundra::test
