#pragma once

#include "atlas/gui/Control.h"

namespace atlas::onyx
{
/** A small keycap that acts on press (not on release) and can show a lit, pressed-in state. */
class PearlKey : public Control
{
public:
    PearlKey (juce::Path icon, const juce::String& title);

    std::function<void()> onPress;
    /** Optional; when present the key is a toggle that shows this state. */
    std::function<bool()> isLit;

    /** Its owner calls this when isLit's answer changed: repaints and tells screen readers. */
    void litChanged();
    juce::Path icon;
    bool hovered = false;

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void press();
    bool lit() const { return isLit && isLit(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PearlKey)
};
} // namespace atlas::onyx
