#pragma once

#include "atlas/gui/SliderKeys.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace atlas
{
/** What every framework control shares: the pointing hand, keyboard focus from the keyboard only
    (a click works the control and leaves the keys to the host), a repaint when focus or
    enablement change, a focus ring that shows once the keyboard is in use, and the keyboard
    handed on to the next control when this one is disabled while it has it. */
class Control : public juce::Component
{
public:
    Control();

    /** Draws the focus ring even without keyboard focus (pictures). */
    void setFocusRingForced (bool forced);

    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    bool keyStateChanged (bool isKeyDown) override;
    void enablementChanged() override;

protected:
    /** Whether a key presses the control: Return, or Space where the keyboard brought the focus
        (code that hands a control the focus after a click leaves Space to the host's transport),
        either without modifiers. */
    bool isPressKey (const juce::KeyPress& key) const;

    /** Runs press for a press key, or shiftPress (where given) for Shift+Return, the keyboard's
        modified click; once per press: a held key's repeats are swallowed. Whether the key was
        the control's. */
    bool pressByKey (const juce::KeyPress& key, const std::function<void()>& press,
                     const std::function<void()>& shiftPress = nullptr);

    /** Whether to draw the focus ring now: focused by Tab or by code, or focused otherwise and
        then driven by a key. */
    bool focusShown() const { return focusRingForced || (focusFromKeyboard && hasKeyboardFocus (false)); }

private:
    bool focusRingForced = false;
    bool focusFromKeyboard = false, focusFromClick = false;
    /** The window lost the keyboard while this control had it: it comes back as it was. */
    bool awayWithTheWindow = false;
    bool pressKeyHeld = false;
};
} // namespace atlas
