#pragma once

#include "atlas/gui/Control.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ember
{
/** One of the decay screen's handles or cut lines as the keyboard and assistive technology see it:
    a slider for one parameter, every change a gesture of its own unless a drag holds one open.
    The mouse passes through to the screen, which places it over its item. */
class EmberScreenItem : public atlas::Control
{
public:
    EmberScreenItem (juce::RangedAudioParameter& parameter, const juce::String& title, const juce::String& help);
    ~EmberScreenItem() override;

    juce::RangedAudioParameter& getParameter() const noexcept { return parameter; }

    /** Sets a normalised value: within the gesture a drag holds, else as one complete gesture. */
    void setValue (float normalised);

    /** Holds one gesture open across a drag's changes. */
    void beginGesture();
    void endGesture();

    /** Where the item lies, in the parent's coordinates; the ring goes round it. */
    void setOutline (juce::Rectangle<float> outline);

    /** Called when the item gains or loses keyboard focus. */
    std::function<void()> onFocusChange;

    void paint (juce::Graphics&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    juce::RangedAudioParameter& parameter;
    juce::Rectangle<float> ring; // in local coordinates
    bool gestureHeld = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmberScreenItem)
};
} // namespace ember
