#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace atlas
{
/** What every framework control shares: the pointing hand, keyboard focus from the keyboard only
    (a click works the control and leaves the keys to the host), a repaint when focus or
    enablement change, and a focus ring that shows once the keyboard is in use. */
class Control : public juce::Component
{
public:
    Control();

    /** Draws the focus ring even without keyboard focus (pictures). */
    void setFocusRingForced (bool forced);

    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType) override;
    bool keyStateChanged (bool isKeyDown) override;
    void enablementChanged() override { repaint(); }

protected:
    /** Whether a key presses the control: Return, or Space where the keyboard brought the focus
        (code that hands a control the focus after a click leaves Space to the host's transport). */
    bool isPressKey (const juce::KeyPress& key) const;

    /** Whether to draw the focus ring now: focused by Tab or by code, or focused otherwise and
        then driven by a key. */
    bool focusShown() const { return focusRingForced || (focusFromKeyboard && hasKeyboardFocus (false)); }

private:
    bool focusRingForced = false;
    bool focusFromKeyboard = false, focusFromClick = false;
};
} // namespace atlas
