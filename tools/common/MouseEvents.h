#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace tundra
{
/** A mouse event as JUCE hands one to a component, for tests and pictures that stand in for the
    pointer: at a point of the component's own, with the keys and buttons held, from a press at
    pressedAt (where a drag started; the point itself when not given) and with the press's click
    count (0 for a move). */
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> at, juce::ModifierKeys mods = {},
                                      int clicks = 1, std::optional<juce::Point<float>> pressedAt = {})
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             at,
             mods,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             pressedAt.value_or (at),
             now,
             clicks,
             false };
}
} // namespace tundra
