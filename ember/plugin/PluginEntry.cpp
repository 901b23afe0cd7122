// Where the reverb's engine and its editor meet: the processor a host creates and the window
// it opens. Neither ember/dsp nor ember/gui includes the other's side; only this file joins them.
#include "ember/plugin/EmberProcessor.h"
#include "ember/gui/EmberEditor.h"

juce::AudioProcessorEditor* ember::EmberProcessor::createEditor()
{
    // The reverb is drawn only in the onyx skin.
    atlas::AtlasEditor::forcedSkin() = atlas::Skin::onyx;
    return new EmberEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new ember::EmberProcessor(); }
