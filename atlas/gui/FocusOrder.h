#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace atlas
{
/** Tab and Shift+Tab through a fixed reading order of controls, skipping those hidden, disabled,
    squeezed to nothing or not taking the keyboard. Nothing is focused by default. */
class OrderedFocusTraverser : public juce::ComponentTraverser
{
public:
    using Order = std::function<std::vector<juce::Component*>()>;

    explicit OrderedFocusTraverser (Order order);

    /** The controls of the order that Tab reaches now. */
    std::vector<juce::Component*> reachable() const;

    juce::Component* getDefaultComponent (juce::Component*) override { return nullptr; }
    juce::Component* getNextComponent (juce::Component* current) override;
    juce::Component* getPreviousComponent (juce::Component* current) override;
    std::vector<juce::Component*> getAllComponents (juce::Component*) override { return reachable(); }

private:
    juce::Component* step (juce::Component* current, int direction) const;

    Order order;
};
/** What a screen reader walks: the same reading order, disabled controls included (they are
    read as unavailable), so that its order is the Tab order. */
class ReadingOrderTraverser : public juce::ComponentTraverser
{
public:
    explicit ReadingOrderTraverser (OrderedFocusTraverser::Order orderToUse) : order (std::move (orderToUse)) {}

    juce::Component* getDefaultComponent (juce::Component*) override { return nullptr; }
    juce::Component* getNextComponent (juce::Component* current) override { return step (current, 1); }
    juce::Component* getPreviousComponent (juce::Component* current) override { return step (current, -1); }
    std::vector<juce::Component*> getAllComponents (juce::Component*) override;

private:
    juce::Component* step (juce::Component* current, int direction);

    OrderedFocusTraverser::Order order;
};
} // namespace atlas
