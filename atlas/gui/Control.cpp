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
    pressKeyHeld = false;
    // The window coming back (Alt-Tab) returns the focus "directly": it was whatever it was before.
    if (std::exchange (awayWithTheWindow, false) && cause == focusChangedDirectly)
    {
        repaint();
        return;
    }
    // A click shows no ring: the pointer already marks the control.
    focusFromClick = cause == focusChangedByMouseClick;
    focusFromKeyboard = ! focusFromClick;
    repaint();
}

void Control::focusLost (FocusChangeType cause)
{
    // JUCE reports the window losing the keyboard as a click, with nothing focused after it.
    awayWithTheWindow = cause == focusChangedByMouseClick && juce::Component::getCurrentlyFocusedComponent() == nullptr;
    if (! awayWithTheWindow)
        focusFromKeyboard = false;
    repaint();
}

bool Control::isPressKey (const juce::KeyPress& key) const
{
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;
    return key.isKeyCode (juce::KeyPress::returnKey) || (key.isKeyCode (juce::KeyPress::spaceKey) && ! focusFromClick);
}

bool Control::pressByKey (const juce::KeyPress& key, const std::function<void()>& press,
                          const std::function<void()>& shiftPress)
{
    const bool shifted = shiftPress != nullptr
                         && key == juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0);
    if (! shifted && ! isPressKey (key))
        return false;
    const auto& action = shifted ? shiftPress : press;
    if (! std::exchange (pressKeyHeld, true) && isEnabled() && action)
        action();
    return true;
}

bool Control::keyStateChanged (bool isKeyDown)
{
    if (! isKeyDown)
        pressKeyHeld = false;
    if (isKeyDown && ! focusFromKeyboard && hasKeyboardFocus (false))
    {
        focusFromKeyboard = true;
        repaint();
    }
    return false;
}

void Control::enablementChanged()
{
    // Focus never falls to nothing: the next control the keyboard can reach takes it.
    if (! isEnabled() && hasKeyboardFocus (true))
        moveKeyboardFocusToSibling (true);
    repaint();
}
} // namespace atlas
