#pragma once

#include "atlas/gui/Animated.h"
#include "atlas/gui/Control.h"
#include "atlas/gui/DisplayFrames.h"
#include "atlas/gui/KeyboardReturn.h"
#include "atlas/gui/ParameterAttachment.h"
#include "atlas/gui/Palette.h"
#include "atlas/gui/SliderKeys.h"
#include "atlas/gui/Wheel.h"
#include "atlas/gui/PanelFinish.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace atlas
{
/** The rotary control for one continuous parameter: vertical drag (Shift = fine), wheel steps on
    musical grids, keys, Ctrl/Alt-click reset, a right-click menu and typed values. Every change
    is a host gesture through the attachment, so it lands in the undo history. Painted per skin. */
class Knob : public Control
{
public:
    enum class Style
    {
        unipolar = 0, ///< the value arc starts at the minimum
        bipolar = 1   ///< the value arc starts at the centre
    };

    Knob (juce::RangedAudioParameter& parameter, juce::UndoManager* undoManager, const juce::String& label,
          Style style);
    ~Knob() override;

    /** Sets a normalised value, either inside the running drag gesture or as one complete gesture. */
    void setValue (float normalised, bool withinGesture);
    void resetToDefault();

    /** The value as shown: displayText's result when it gives one, else the parameter's text. */
    juce::String currentText() const;

    /** Applies typed or pasted text; false (and no change) when it cannot be a value. */
    bool applyText (const juce::String& text);

    void showTextEntry();
    void hideTextEntry();
    void showMenu();

    /** The right-click menu's item ids. */
    enum MenuItem
    {
        resetItem = 1,
        enterValueItem,
        copyValueItem,
        pasteValueItem
    };

    /** What the menu's items do. */
    void handleMenuResult (int result);

    /** "Paste value" takes only short texts that hold a digit. */
    static bool canPasteValue (const juce::String& clipboardText);

    /** One display frame at the given time in seconds: steps the animations; false once they
        have all arrived, when the knob stops taking frames until one has somewhere to go. */
    bool onFrame (double nowSeconds);

    /** Whether display frames currently drive the knob's animations. */
    bool isAnimating() const noexcept { return frames.isAwake(); }

    /** Fixes hover, drag and focus visuals for a picture, without any interaction. */
    void setVisualState (float hover, float drag, bool focused);

    /** Steps `value` for a wheel movement of whole notches; the normalised result. */
    float wheelTarget (int steps, bool fine) const;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void enablementChanged() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** Calls its function on every mouse-down anywhere while registered with the desktop. */
    class OutsideClickWatcher : public juce::MouseListener
    {
    public:
        ~OutsideClickWatcher() override { unregister(); }

        void registerGlobally();
        void unregister();
        bool isRegistered() const noexcept { return registered; }
        void mouseDown (const juce::MouseEvent& e) override;

        std::function<void (const juce::MouseEvent&)> onMouseDown;

    private:
        bool registered = false;
    };

    /** The knob as assistive technology sees it: a ranged value from 0 to 1. */
    class ValueInterface : public juce::AccessibilityValueInterface
    {
    public:
        explicit ValueInterface (Knob& k) : knob (k) {}

        bool isReadOnly() const override { return ! knob.isEnabled(); }
        double getCurrentValue() const override { return knob.value; }
        juce::String getCurrentValueAsString() const override { return knob.currentText(); }
        void setValue (double newValue) override
        {
            if (knob.isEnabled())
                knob.setValue ((float) newValue, false);
        }
        void setValueAsString (const juce::String& text) override;
        AccessibleValueRange getRange() const override { return { { 0.0, 1.0 }, smallKeyStep }; }

    private:
        Knob& knob;
    };

    //==============================================================================
    std::function<void()> onChange;
    std::function<float (float proposed, float current)> valueFilter;
    std::function<juce::String()> displayText;

    juce::RangedAudioParameter* parameter;
    ParameterAttachment attachment;
    juce::String label;
    Style style;
    Accent accentOverride;
    bool useAccentOverride = false;
    bool showValue = true;
    bool bare = false; ///< onyx only: no dial and no caption, the value box fills the knob
    int sizeClass = 1; ///< instrument only: 0 large, 1 medium, 2 small

    float value = 0.0f;
    AnimatedValue displayAnim { 0.0f, 0.0f, 45.0f };
    AnimatedValue hoverAnim { 0.0f, 0.0f, 80.0f };
    AnimatedValue dragAnim { 0.0f, 0.0f, 60.0f };
    double lastFrameTime = 0.0;
    DisplayFrames frames;

    bool pressArmed = false;
    bool dragging = false;
    juce::Point<int> dragAnchor;
    bool fineMode = false;
    float valueAtAnchor = 0.0f;

    juce::Rectangle<float> dialBounds;
    juce::Rectangle<int> labelBounds, valueBounds;

    std::unique_ptr<juce::TextEditor> textEntry;
    KeyboardReturn afterTextEntry;
    OutsideClickWatcher watcher;

    std::function<float()> defaultValue;
    float wheelStep = 0.04f;
    wheel::Mapping wheelMapping;
    float wheelRemainder = 0.0f;

    /** Optional; the onyx value box's finish, read at every paint; purple without it. */
    std::function<Finish()> finish;

private:
    void parameterChanged (float plainValue);
    void startDrag (const juce::MouseEvent& e);
    void endDrag (const juce::MouseInputSource& source);
    void closeTextEntrySoon();
    void updateLayout();

    void paintDarkDial (juce::Graphics&);
    void paintInstrumentDial (juce::Graphics&);
    void paintOnyxDial (juce::Graphics&);
    void paintCaptionAndValue (juce::Graphics&);
    void paintOnyxCaptionAndValue (juce::Graphics&);
    Accent accent() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
} // namespace atlas
