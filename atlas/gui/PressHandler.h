#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace atlas
{
/** An accessibility handler for a control with one press action; its state, when a function is
    given, comes from that function instead of the base class. */
class PressHandler : public juce::AccessibilityHandler
{
public:
    PressHandler (juce::Component& component, juce::AccessibilityRole role, std::function<void()> press,
                  std::function<juce::AccessibleState()> state = {}, Interfaces interfaces = {});

    juce::AccessibleState getCurrentState() const override;

private:
    std::function<juce::AccessibleState()> state;
};

/** A read-only accessibility value whose text is asked for when needed; empty without a function. */
class TextValue : public juce::AccessibilityTextValueInterface
{
public:
    explicit TextValue (std::function<juce::String()> text);

    bool isReadOnly() const override { return true; }
    juce::String getCurrentValueAsString() const override;
    void setValueAsString (const juce::String&) override {}

private:
    std::function<juce::String()> text;
};

/** The state of a focusable control that can be ticked, as a state function reports it. */
juce::AccessibleState checkableState (const juce::Component& component, bool checked);

/** The accessibility handler of a framework control with one press action; `state`, when given,
    replaces the handler's own idea of the control's state. */
std::unique_ptr<juce::AccessibilityHandler> pressHandler (juce::Component& component, juce::AccessibilityRole role,
                                                          std::function<void()> press,
                                                          std::function<juce::AccessibleState()> state = {});
} // namespace atlas
