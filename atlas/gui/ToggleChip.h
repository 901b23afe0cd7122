#pragma once

#include "atlas/gui/Animated.h"
#include "atlas/gui/DisplayFrames.h"
#include "atlas/gui/Control.h"
#include "atlas/gui/ParameterAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace atlas
{
/** A pill-shaped on/off switch with an optional icon; bound to a parameter or free. */
class ToggleChip : public Control
{
public:
    /** With a parameter the chip follows it; without one its owner sets the state with setOn. */
    ToggleChip (const juce::String& label, juce::RangedAudioParameter* parameter, juce::UndoManager* undoManager);
    ~ToggleChip() override;

    /** Called with the new state after every toggle the chip makes. */
    std::function<void (bool)> onToggle;
    /** Replaces the toggle for a click with Alt held, and for Shift+Return. */
    std::function<void()> onAltClick;

    /** Draws the on state in the palette's danger colour. */
    bool dangerWhenOn = false;
    /** Draws the icon (24 x 24 grid) before the caption. */
    bool hasIcon = false;
    juce::Path icon;

    /** What a click, Return and the accessibility press do. */
    void toggle();

    /** The width the caption needs in the current skin. */
    int idealWidth() const;

    bool isOn() const noexcept { return on; }

    /** Sets a free chip's state from its owner without calling onToggle; the look glides there,
        or with jump lands there at once. */
    void setOn (bool newState, bool jump = false);

    const juce::String& getLabel() const noexcept { return label; }
    /** Replaces the caption (and the accessible title); repaints only when it changes. */
    void setLabel (const juce::String& newLabel);

    /** Steps the hover and on animations to the given time; the display's frame callback calls it.
        False once both have arrived, when the chip stops taking frames until one moves again. */
    bool onFrame (double nowSeconds);

    /** Whether display frames currently drive the chip's animations. */
    bool isAnimating() const noexcept { return frames.isAwake(); }

    /** Shows the given hover and on amounts at once, without animating (pictures). */
    void setAnimationState (float hover, float onAmount);

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void enablementChanged() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    /** Shows a new state, telling screen readers when it differs. */
    void showState (bool newState);
    void paintPill (juce::Graphics&, juce::Colour onColour);
    void paintKey (juce::Graphics&, juce::Colour onColour);

    juce::String label;
    std::unique_ptr<ParameterAttachment> attachment;
    bool on = false;
    AnimatedValue hoverAnim { 0.0f, 0.0f, 80.0f };
    AnimatedValue onAnim { 0.0f, 0.0f, 70.0f };
    double lastFrameTime = 0.0;
    DisplayFrames frames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleChip)
};
} // namespace atlas
