#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace atlas
{
/** JUCE's parameter attachment, minus its own undo transactions. JUCE's would open a new one at
    every gesture and so split gestures that overlap (a knob held while a switch flips); the
    processor's undo grouping opens them instead, one step for all that overlap. */
class ParameterAttachment : public juce::ParameterAttachment
{
public:
    ParameterAttachment (juce::RangedAudioParameter& attachedParameter, std::function<void (float)> onParameterChanged)
        : juce::ParameterAttachment (attachedParameter, std::move (onParameterChanged), nullptr)
    {}
};
} // namespace atlas
