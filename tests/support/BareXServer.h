#pragma once

namespace tundra::test
{
/** A bare X server (Xvfb) runs no window manager, yet JUCE asks for window properties by atoms
    that only a window manager creates, and a missing one ends the process with an X error.
    Creating them first lets windows open there. Does nothing without an X display. */
void prepareBareXServer();
} // namespace tundra::test
