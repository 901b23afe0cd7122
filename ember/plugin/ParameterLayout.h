#pragma once

#include "atlas/processor/AtlasProcessor.h"

#include <optional>

namespace ember
{
/** Parameter IDs, in the order hosts list them. */
namespace ids
{
inline const juce::String style { "style" }, size { "size" }, decay { "decay" }, predelay { "predelay" },
    early { "early" }, diffusion { "diffusion" }, modulation { "modulation" }, lowDecay { "lowDecay" },
    highDecay { "highDecay" }, lowCut { "lowCut" }, highCut { "highCut" }, width { "width" }, ducking { "ducking" },
    mix { "mix" }, freeze { "freeze" }, levelMatch { "levelMatch" }, output { "output" }, externalSc { "externalSc" };
} // namespace ids

inline const juce::StringArray styleNames { "Room", "Hall", "Plate", "Chamber", "Ambient" };

/** The eighteen product parameters; the framework appends "bypass". */
atlas::AtlasProcessor::ParameterList createParameterLayout();

/** A load never changes the mix law; a preset, which sets the room rather than how much of it
    is heard, leaves the wet/dry amount too. Init and Default set the amount like the rest. */
inline const atlas::KeptOnLoad keptOnLoad { { ids::levelMatch }, { ids::mix } };

juce::String multiplierText (float value);
juce::String secondsText (float seconds);
/** Generic, times 0.001 when the text ends in milliseconds. */
float secondsValue (const juce::String& text);

/** A typed value ("3.5 s", "2k", "Plate", "on") as the plain value of a parameter, by the
    parameter's own text rule and before any clamping; nothing when the text cannot be one. */
std::optional<float> plainValueFromText (const juce::String& id, const juce::String& text);
} // namespace ember
