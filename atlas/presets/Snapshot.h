#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace atlas
{
/** Every stored set of parameter values has this one shape: a "SNAPSHOT" tree with one
    "PARAM" child ("id", plain "value") per parameter, in parameter order, without "bypass". */
namespace snapshot
{
    inline const juce::Identifier type { "SNAPSHOT" }, param { "PARAM" }, id { "id" }, value { "value" };
}

/** The current plain values of every parameter but "bypass". */
juce::ValueTree captureSnapshot (juce::AudioProcessorValueTreeState& state);

/** Sets the parameters a snapshot names, each changed one inside its own gesture; the rest
    keep their values. Unknown IDs and "bypass" are ignored; values clamp and snap. */
void applySnapshot (juce::AudioProcessorValueTreeState& state, const juce::ValueTree& snapshot);

/** Every parameter but "bypass" back to its default, one gesture per changed parameter. */
void resetToDefaults (juce::AudioProcessorValueTreeState& state);
} // namespace atlas
