#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tundra::x11
{
/** What prepareHost does about the desktop's theme name. */
enum class ThemeName
{
    /** Publishes one as a settings manager does, unless another client already publishes one. */
    publishWhereMissing,
    /** Publishes none: the server stays a bare one as far as settings go (a bare window manager's). */
    leaveUnpublished
};

/** What a host does before anything in the process uses X, plug-ins included: turns on Xlib's
    thread support (a plug-in's editor talks to the server from its own connection and thread),
    reports X errors on stderr instead of letting Xlib end the process, as toolkits do, and makes
    a bare server (Xvfb) look like a desktop's: it creates the window manager's atoms that JUCE
    sets properties by and, where no settings manager runs, publishes a theme name as one does
    (unless told not to), so that a JUCE app there (the standalone app) has no need to ask
    gsettings in a child process. The theme name stays for as long as the process runs.
    False when there is no display. */
bool prepareHost (ThemeName themeName = ThemeName::publishWhereMissing);

/** Whether a settings manager (XSETTINGS), where a desktop publishes its theme name, runs on
    the display. False when there is no display. */
bool settingsManagerRuns();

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
