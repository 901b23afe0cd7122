#pragma once

#include "atlas/gui/Knob.h"
#include "atlas/gui/ParameterAttachment.h"
#include "atlas/gui/onyx/GlassDropdown.h"
#include "atlas/gui/onyx/Panel.h"
#include "atlas/gui/onyx/PearlKey.h"

#include <array>
#include <memory>
#include <vector>

namespace ember
{
class EmberProcessor;

/** The two machined plates of controls below the decay screen: the style selector and freeze key
    with six knobs on the top plate, seven knobs in three groups on the bottom one. Outside the
    plates the panel lets the mouse through to the screen lying under it. */
class EmberPlates : public juce::Component, public juce::Timer
{
public:
    static constexpr int knobCount = 13, topKnobCount = 6;

    explicit EmberPlates (EmberProcessor& processor);
    ~EmberPlates() override;

    /** Both plates' finish; purple when unset. */
    std::function<atlas::onyx::Finish()> finish;
    /** Called when "ducking" starts or stops being above 0. */
    std::function<void (bool)> onDuckingActiveChanged;
    /** The top and the bottom plate, in the panel's own coordinates; set by the editor's layout. */
    std::array<juce::Rectangle<int>, 2> plateAreas;

    atlas::onyx::GlassDropdown& getStyleDropdown() noexcept { return styleDropdown; }
    atlas::onyx::PearlKey& getFreezeKey() noexcept { return freezeKey; }
    /** The knobs in the order of their plates, left to right: Decay ... Mod, then Low Decay ... Mix. */
    atlas::Knob& getKnob (int index) noexcept { return *knobs[(size_t) index]; }
    /** The knob bound to a parameter ID, or null. */
    atlas::Knob* findKnob (const juce::String& parameterId) noexcept;
    bool isFrozen() const noexcept { return frozen; }

    /** Style, freeze, then the knobs in reading order. */
    std::vector<juce::Component*> focusOrder();

    bool hitTest (int x, int y) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

private:
    atlas::onyx::Finish currentFinish() const { return finish ? finish() : atlas::onyx::Finish::purple; }

    juce::AudioParameterFloat* duckingParameter = nullptr;
    juce::AudioParameterChoice* styleParameter = nullptr;
    bool duckingActive = false;
    atlas::onyx::GlassDropdown styleDropdown;
    atlas::onyx::PearlKey freezeKey;
    std::array<std::unique_ptr<atlas::Knob>, knobCount> knobs;
    std::array<juce::String, knobCount> knobParameterIds;
    std::unique_ptr<atlas::onyx::ChoiceAttachment> styleAttachment;
    std::unique_ptr<atlas::ParameterAttachment> freezeAttachment;
    bool frozen = false;
    std::array<atlas::onyx::PanelCache, 2> panelCaches;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmberPlates)
};
} // namespace ember
