#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tundra::test
{
/** What choosing the item with this text, in the menu or any of its sub-menus, would do; empty
    when there is no such item. */
inline std::function<void()> menuAction (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == text)
            return it.getItem().action;
    return {};
}
} // namespace tundra::test
