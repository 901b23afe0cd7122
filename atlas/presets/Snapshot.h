#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace atlas
{
/** Every stored set of parameter values has this one shape: a "SNAPSHOT" tree with one
    "PARAM" child ("id", plain "value") per parameter, in parameter order, without "bypass". */
namespace snapshot
{
inline const juce::Identifier type { "SNAPSHOT" }, param { "PARAM" }, id { "id" }, value { "value" };
}

/** A stored "value" as a number (a missing one reads as 0), or nothing when it is not finite:
    "nan" or "inf" in a file counts as if the value were not there at all. */
std::optional<double> storedValue (const juce::var& value);

/** A stored value limited to the parameter's range, or nothing when it is not finite. */
std::optional<float> storedPlainValue (const juce::var& value, const juce::RangedAudioParameter& parameter);

/** The current plain values of every parameter but "bypass". */
juce::ValueTree captureSnapshot (juce::AudioProcessorValueTreeState& state);

/** Sets the parameters a snapshot names, each changed one inside its own gesture; the rest
    keep their values. Unknown IDs, "bypass" and values that are not finite are ignored; values
    clamp and snap; of several children for one parameter the first usable one counts. */
void applySnapshot (juce::AudioProcessorValueTreeState& state, const juce::ValueTree& snapshot);

/** Every parameter but "bypass" back to its default, one gesture per changed parameter. */
void resetToDefaults (juce::AudioProcessorValueTreeState& state);
} // namespace atlas
