#include "ember/gui/EmberEditor.h"

#include "ember/dsp/EmberProcessor.h"

namespace ember
{
atlas::Accent EmberEditor::accentColours()
{
    return { juce::Colour (0xffb07cff), juce::Colour (0xff5b5bff), juce::Colour (0xff7b61ff), juce::Colour (0xffb8abd9) };
}

EmberEditor::EmberEditor (EmberProcessor& reverb)
    : atlas::AtlasEditor (reverb, "Ember", accentColours(), designWidth, designHeight)
{
    finishSetup();
}

void EmberEditor::layoutBody (juce::Rectangle<int>)
{
}
} // namespace ember
