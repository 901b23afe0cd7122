#include "atlas/gui/PressHandler.h"

#include "atlas/gui/onyx/PressHandler.h"

namespace atlas
{
std::unique_ptr<juce::AccessibilityHandler> pressHandler (juce::Component& component, juce::AccessibilityRole role,
                                                          std::function<void()> press,
                                                          std::function<juce::AccessibleState()> state)
{
    return std::make_unique<onyx::PressHandler> (component, role, std::move (press), std::move (state));
}
} // namespace atlas
