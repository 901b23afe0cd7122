#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tundra::x11
{
/** What a host does before anything in the process uses X, plug-ins included: turns on Xlib's
    thread support (a plug-in's editor talks to the server from its own connection and thread),
    reports X errors on stderr instead of letting Xlib end the process, as toolkits do, and makes
    a bare server (Xvfb) look like a desktop's: it creates the window manager's atoms that JUCE
    sets properties by and, where no settings manager runs, publishes a theme name as one does.
    False when there is no display.
    Where another client already publishes a theme name, it is left to it, unless ownTheme: then
    this process publishes its own for as long as it runs, as one that opens editors must where
    the other client may go away first (another test process on the same display). */
bool prepareHost (bool ownTheme = false);

/** The screen's size in pixels, or empty when there is no display. */
juce::Rectangle<int> screenArea();

/** Where the process's top-level window titled title is on the screen (screen pixels, its frame
    excluded), or empty while it has no such window showing. */
juce::Rectangle<int> windowOf (int processId, const juce::String& title);

/** The pixels the X server shows within area (screen pixels, clipped to the screen), read from
    the root window of $DISPLAY: embedded windows such as a plug-in's editor included. An invalid
    image when there is no display. */
juce::Image capture (juce::Rectangle<int> area);
} // namespace tundra::x11
