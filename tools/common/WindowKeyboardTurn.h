#pragma once

#include <juce_core/juce_core.h>

namespace tundra
{
/** Held while a program's window may take the display's keyboard or counts on keeping it. Test
    programs and tools run side by side on one display, and a window shown or focused by one of
    them takes the keys another sends; so they take turns. */
class WindowKeyboardTurn
{
public:
    WindowKeyboardTurn() = default;

private:
    juce::InterProcessLock lock { "tundra-test-window-keyboard" };
    juce::InterProcessLock::ScopedLockType held { lock };

    JUCE_DECLARE_NON_COPYABLE (WindowKeyboardTurn)
};
} // namespace tundra
