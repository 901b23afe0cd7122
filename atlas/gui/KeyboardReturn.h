#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace atlas
{
/** Where the keyboard goes when a passing text field (a knob's typed value, a prompt) closes on
    its own Return or Escape: back to the control that had it when the field opened, else to the
    fallback, and where the keyboard was the host's then (the field was opened by a click), back
    to the host. Focus never falls to nothing. */
class KeyboardReturn
{
public:
    /** Notes who has the keyboard now; call before the field takes it. */
    void capture (juce::Component& partOfTheEditor, juce::Component* fallback = nullptr);

    /** Hands the keyboard on if the closing field has it, or had it until it was hidden; a click
        or another program that took it away already decided where it goes. */
    void restore (juce::Component& closingField);

private:
    static bool fieldHadTheKeyboard (juce::Component& closingField);

    juce::Component::SafePointer<juce::Component> editorPart, previous, fallback;
    bool wasTheHosts = true;
};
} // namespace atlas
