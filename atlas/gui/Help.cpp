/*
 * Keeps the help text in a property of the component itself, so it goes when the component does.
 */
#include "atlas/gui/Help.h"

namespace atlas
{
void setHelp (juce::Component& component, const juce::String& text)
{
    component.getProperties().set ("atlasHelp", text);
    component.setDescription (text);
}

juce::String helpOf (const juce::Component& component) { return component.getProperties()["atlasHelp"].toString(); }
} // namespace atlas
