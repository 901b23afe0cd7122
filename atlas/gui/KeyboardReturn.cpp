#include "atlas/gui/KeyboardReturn.h"

#include "atlas/gui/HostKeyboard.h"

namespace atlas
{
namespace
{
bool canTakeTheKeyboard (const juce::Component* c)
{
    return c != nullptr && c->isShowing() && c->isEnabled() && c->getWantsKeyboardFocus();
}
} // namespace

void KeyboardReturn::capture (juce::Component& part, juce::Component* fallbackControl)
{
    editorPart = &part;
    fallback = fallbackControl;
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    auto* top = part.getTopLevelComponent();
    wasTheHosts = focused == nullptr || ! (focused == top || top->isParentOf (focused));
    previous = wasTheHosts ? nullptr : focused;
}

bool KeyboardReturn::fieldHadTheKeyboard (juce::Component& closingField)
{
    if (closingField.hasKeyboardFocus (true))
        return true;
    // A field hidden with the keyboard hands it to its parents, or to nothing; the window losing
    // the keyboard to another program leaves nothing focused too, but not on a focused window.
    auto* peer = closingField.getPeer();
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    return peer != nullptr && peer->isFocused() && (focused == nullptr || focused->isParentOf (&closingField));
}

void KeyboardReturn::restore (juce::Component& closingField)
{
    if (! fieldHadTheKeyboard (closingField))
        return;
    if (canTakeTheKeyboard (previous))
        previous->grabKeyboardFocus();
    else if (! wasTheHosts && canTakeTheKeyboard (fallback))
        fallback->grabKeyboardFocus();
    else if (editorPart != nullptr)
        returnKeyboardToHost (*editorPart);
}
} // namespace atlas
