/*
 * Connects a control's own functions to JUCE's accessibility: a press runs the given action, while
 * state and text are fetched from their functions at each query, so no copy here can go stale.
 * pressHandler builds the handler, and the state function passed to it can use checkableState for
 * its answer.
 */
#include "atlas/gui/PressHandler.h"

namespace atlas
{
// The press action keeps a reference to the control, so the handler must not outlive it. The
// enabled check runs at the press, not when the handler is made.
PressHandler::PressHandler (juce::Component& control, juce::AccessibilityRole controlRole, std::function<void()> press,
                            std::function<juce::AccessibleState()> stateFunction, Interfaces extraInterfaces)
    : juce::AccessibilityHandler (control, controlRole,
                                  // A screen reader's press reaches a disabled control too: it must refuse it.
                                  juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                                          [&control, press = std::move (press)]
                                                                          {
                                                                              if (control.isEnabled())
                                                                                  press();
                                                                          }),
                                  std::move (extraInterfaces)),
      state (std::move (stateFunction))
{}

juce::AccessibleState PressHandler::getCurrentState() const
{
    return state ? state() : juce::AccessibilityHandler::getCurrentState();
}

TextValue::TextValue (std::function<juce::String()> textFunction) : text (std::move (textFunction)) {}

juce::String TextValue::getCurrentValueAsString() const { return text ? text() : juce::String(); }

juce::AccessibleState checkableState (const juce::Component& component, bool checked)
{
    auto state = juce::AccessibleState().withFocusable().withCheckable();
    // The with... calls return a new state instead of changing the old one, so the result has to
    // be assigned. The false argument leaves out focus held by a child component.
    if (component.hasKeyboardFocus (false))
        state = state.withFocused();
    return checked ? state.withChecked() : state;
}

std::unique_ptr<juce::AccessibilityHandler> pressHandler (juce::Component& component, juce::AccessibilityRole role,
                                                          std::function<void()> press,
                                                          std::function<juce::AccessibleState()> state)
{
    return std::make_unique<PressHandler> (component, role, std::move (press), std::move (state));
}
} // namespace atlas
