#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace atlas
{
/** Hands the keyboard back to the host: no control of the editor keeps it, and where the editor
    sits inside a host's window (X11, Windows) the window system's keyboard focus goes to that
    window, so the host's shortcuts work again. A window of the editor's own (the standalone app)
    keeps the window system's focus. */
void returnKeyboardToHost (juce::Component& partOfTheEditor);

/** Has the keys an editor leaves go on to the host, as they would without the editor: on X11
    they reach the editor's window while the pointer is over it. Elsewhere the window system
    does so already. */
void passUnusedKeysToHost();
} // namespace atlas
