#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace atlas
{
/** The editor's size as a multiple of its design size. */
constexpr float minimumInterfaceScale = 0.6f, maximumInterfaceScale = 3.0f;

/** The scale kept in the saved state, within the limits; 1 when it is missing or damaged. */
float storedInterfaceScale (const juce::ValueTree& state);

/** Keeps the scale in the saved state, outside the undo history. */
void storeInterfaceScale (juce::ValueTree& state, float scale);
} // namespace atlas
