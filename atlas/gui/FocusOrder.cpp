#include "atlas/gui/FocusOrder.h"

#include <algorithm>

namespace atlas
{
namespace
{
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
    const auto controls = reachable();
    // Focus inside a control (a knob's text entry) counts as focus on the control.
    for (auto* c = current; c != nullptr; c = c->getParentComponent())
    {
        const auto found = std::find (controls.begin(), controls.end(), c);
        if (found == controls.end())
            continue;
        const auto index = (found - controls.begin()) + direction;
        return index >= 0 && index < (std::ptrdiff_t) controls.size() ? controls[(size_t) index] : nullptr;
    }
    if (controls.empty())
        return nullptr;
    return direction > 0 ? controls.front() : controls.back();
}

juce::Component* OrderedFocusTraverser::getNextComponent (juce::Component* current)
{
    return step (current, 1);
}

juce::Component* OrderedFocusTraverser::getPreviousComponent (juce::Component* current)
{
    return step (current, -1);
}
} // namespace atlas
