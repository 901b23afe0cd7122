#pragma once

#include "atlas/gui/Control.h"

namespace atlas
{
/** A square button showing a stroked icon. The owner repaints after changing a flag. */
class IconButton : public Control
{
public:
    /** The title is the part of the help before the first ":" ("Save: store ..." gives "Save"). */
    IconButton (juce::Path icon, const juce::String& help);

    std::function<void()> onClick;
    juce::Path icon;
    bool hovered = false;
    bool pressed = false;
    /** Shown lit, for example a selected mode. */
    bool active = false;
    /** When false the button is dimmed and runs nothing. */
    bool clickable = true;
    /** The instrument skin draws the button for a dark surface. */
    bool onDark = false;

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void enablementChanged() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void click();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};
} // namespace atlas
