#include "atlas/gui/Control.h"

namespace atlas
{
Control::Control()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Keyboard focus is accepted but not taken on a click: in a host the keys stay the host's
    // (its transport's Space among them) until the user brings the keyboard in.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
}

void Control::setFocusRingForced (bool forced)
{
    focusRingForced = forced;
    repaint();
}

void Control::focusGained (FocusChangeType cause)
{
    // A click shows no ring: the pointer already marks the control.
    focusFromClick = cause == focusChangedByMouseClick;
    focusFromKeyboard = ! focusFromClick;
    repaint();
}

void Control::focusLost (FocusChangeType)
{
    focusFromKeyboard = false;
    repaint();
}

bool Control::isPressKey (const juce::KeyPress& key) const
{
    return key.isKeyCode (juce::KeyPress::returnKey) || (key.isKeyCode (juce::KeyPress::spaceKey) && ! focusFromClick);
}

bool Control::keyStateChanged (bool isKeyDown)
{
    if (isKeyDown && ! focusFromKeyboard && hasKeyboardFocus (false))
    {
        focusFromKeyboard = true;
        repaint();
    }
    return false;
}
} // namespace atlas
