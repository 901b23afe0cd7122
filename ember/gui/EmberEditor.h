#pragma once

#include "atlas/gui/Knob.h"
#include "atlas/gui/ToggleChip.h"
#include "atlas/gui/onyx/OutputStrip.h"
#include "atlas/gui/shell/AtlasEditor.h"
#include "ember/gui/EmberPlates.h"
#include "ember/gui/EmberScreen.h"

namespace ember
{
class EmberProcessor;

/** The reverb's window on the framework's shell, at its design size of 820 x 620: the decay
    screen with the two plates of controls over it, the output strip at the right, and the
    Equal Power and Ext SC chips in the footer. */
class EmberEditor : public atlas::AtlasEditor
{
public:
    static constexpr int designWidth = 820, designHeight = 620;

    explicit EmberEditor (EmberProcessor& reverb);
    ~EmberEditor() override;

    /** The reverb's accent colours. */
    static atlas::Accent accentColours();
    /** What the header names and shows: the reverb, its brand word, icon and maker. */
    static atlas::ProductIdentity identity();

    void layoutBody (juce::Rectangle<int> area) override;
    /** The screen's handles and lines, the plates' controls, then the output knob. */
    std::vector<juce::Component*> bodyFocusOrder() override;

    EmberScreen& getScreen() noexcept { return screen; }
    EmberPlates& getPlates() noexcept { return plates; }
    atlas::Knob& getOutputKnob() noexcept { return outputKnob; }
    atlas::onyx::OutputStrip& getOutputStrip() noexcept { return outputStrip; }
    atlas::ToggleChip& getEqualPowerChip() noexcept { return equalPowerChip; }
    atlas::ToggleChip& getExtScChip() noexcept { return extScChip; }

private:
    EmberScreen screen;
    EmberPlates plates;
    atlas::Knob outputKnob;
    atlas::onyx::OutputStrip outputStrip;
    atlas::ToggleChip equalPowerChip, extScChip;

    JUCE_DECLARE_WEAK_REFERENCEABLE (EmberEditor)
};
} // namespace ember
