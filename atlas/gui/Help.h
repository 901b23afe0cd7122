#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace atlas
{
/** Registers a component's help line (shown in the footer) and its accessibility description. */
void setHelp (juce::Component& component, const juce::String& text);

/** The help line registered for a component; empty when none. */
juce::String helpOf (const juce::Component& component);
} // namespace atlas
