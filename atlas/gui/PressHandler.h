#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace atlas
{
/** The accessibility handler of a framework control with one press action; `state`, when given,
    replaces the handler's own idea of the control's state. */
std::unique_ptr<juce::AccessibilityHandler> pressHandler (juce::Component& component, juce::AccessibilityRole role,
                                                          std::function<void()> press,
                                                          std::function<juce::AccessibleState()> state = {});
} // namespace atlas
