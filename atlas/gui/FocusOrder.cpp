/*
 * Finds the next or previous control in a caller-supplied order, once for Tab and once for screen
 * readers. The order function is called afresh on each query, so changes to the layout need no
 * notice here. Both ways stop with null at the ends instead of wrapping; they differ in which
 * controls they skip and in how they treat a component the order does not list.
 */
#include "atlas/gui/FocusOrder.h"

#include <algorithm>

namespace atlas
{
namespace
{
// Visibility is checked up through the parents, since a visible control in a hidden panel cannot
// be reached. Unlike isShowing(), this does not require a window.
bool isReachable (const juce::Component& c)
{
    if (! c.getWantsKeyboardFocus() || ! c.isEnabled() || c.getWidth() <= 0 || c.getHeight() <= 0)
        return false;
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
        if (! p->isVisible())
            return false;
    return true;
}
} // namespace

OrderedFocusTraverser::OrderedFocusTraverser (Order orderToUse) : order (std::move (orderToUse)) {}

std::vector<juce::Component*> OrderedFocusTraverser::reachable() const
{
    auto controls = order();
    controls.erase (std::remove_if (controls.begin(), controls.end(),
                                    [] (juce::Component* c) { return c == nullptr || ! isReachable (*c); }),
                    controls.end());
    return controls;
}

juce::Component* OrderedFocusTraverser::step (juce::Component* current, int direction) const
{
    const auto all = order();
    const auto count = (std::ptrdiff_t) all.size();
    // Focus inside a control (a knob's text entry) counts as focus on the control, and a control
    // disabled while it has the keyboard still marks the place the next one is found from.
    for (auto* c = current; c != nullptr; c = c->getParentComponent())
    {
        const auto found = std::find (all.begin(), all.end(), c);
        if (found == all.end())
            continue;
        // The search runs on the unfiltered order, so a current control that is itself unreachable
        // still has a position. With A, B, C and B disabled, a step forward from either A or B
        // gives C.
        for (auto index = (found - all.begin()) + direction; index >= 0 && index < count; index += direction)
            if (auto* next = all[(size_t) index]; next != nullptr && isReachable (*next))
                return next;
        return nullptr;
    }
    // Neither the current component nor a parent of it is in the order, or nothing is focused:
    // forward enters at the first reachable control, backward at the last.
    const auto controls = reachable();
    if (controls.empty())
        return nullptr;
    return direction > 0 ? controls.front() : controls.back();
}

std::vector<juce::Component*> ReadingOrderTraverser::getAllComponents (juce::Component*)
{
    auto all = order();
    // Disabled controls stay in, but isShowing() needs the component to be on screen in a window.
    all.erase (
        std::remove_if (all.begin(), all.end(), [] (juce::Component* c) { return c == nullptr || ! c->isShowing(); }),
        all.end());
    return all;
}

juce::Component* ReadingOrderTraverser::step (juce::Component* current, int direction)
{
    const auto all = getAllComponents (nullptr);
    // Only an exact match counts here; a child of a listed control gives null, not its parent's
    // neighbour.
    const auto found = std::find (all.begin(), all.end(), current);
    if (found == all.end())
        return nullptr;
    const auto index = (found - all.begin()) + direction;
    return index >= 0 && index < (std::ptrdiff_t) all.size() ? all[(size_t) index] : nullptr;
}

juce::Component* OrderedFocusTraverser::getNextComponent (juce::Component* current) { return step (current, 1); }

juce::Component* OrderedFocusTraverser::getPreviousComponent (juce::Component* current) { return step (current, -1); }
} // namespace atlas
