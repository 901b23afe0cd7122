#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** Parameter makers shared by every product: each fixes a range shape and the value texts
    that hosts and the knob's text entry show. Values are plain (denormalised) throughout. */
namespace atlas::params
{
using FloatParameter = std::unique_ptr<juce::AudioParameterFloat>;

/** Logarithmic travel from start to end; snapping only clamps. */
juce::NormalisableRange<float> logRange (float start, float end);

FloatParameter percent (const juce::String& id, const juce::String& name, float minimum, float maximum,
                        float defaultValue);
FloatParameter decibels (const juce::String& id, const juce::String& name, float minimum, float maximum,
                         float defaultValue, float step);
FloatParameter frequency (const juce::String& id, const juce::String& name, float minimum, float maximum,
                          float defaultValue);
FloatParameter timeMs (const juce::String& id, const juce::String& name, float minimum, float maximum,
                       float defaultValue);

juce::String percentText (float value);
juce::String decibelText (float value);
juce::String frequencyText (float hz);
juce::String timeMsText (float ms);

/** Digits, signs, points and exponents only; commas read as points; nothing reads as 0. */
float genericValue (const juce::String& text);
/** Generic, times 1000 when a "k" appears anywhere ("1.5k", "1.5 kHz"). */
float frequencyValue (const juce::String& text);
/** Generic, times 1000 when the text ends in seconds rather than milliseconds. */
float timeMsValue (const juce::String& text);

/** The common shape of every float maker: a range plus the two text functions. */
FloatParameter makeFloat (const juce::String& id, const juce::String& name, juce::NormalisableRange<float> range,
                          float defaultValue, juce::String (*toText) (float), float (*fromText) (const juce::String&));
} // namespace atlas::params
