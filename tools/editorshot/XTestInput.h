#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tundra::x11
{
/** Pointer and keys sent through the X server as a user's would be (the XTest extension), on a
    connection of its own: they reach whichever client's window the server picks, a plug-in's
    embedded window included. Screen pixels throughout. */
class XTestInput
{
public:
    XTestInput();
    ~XTestInput();

    /** Whether there is a display and it has the XTest extension. */
    bool isAvailable() const { return available; }

    void moveTo (juce::Point<int> screenPosition);
    /** A left click there: the pointer stays where it clicked. */
    void click (juce::Point<int> screenPosition);
    /** A key pressed and released, by its X name ("space", "Return", "KP_Enter", "Up", "F12", "2"),
        with Shift held if asked. False if the keyboard has no such key. */
    bool tap (const juce::String& keyName, bool withShift = false);

    /** The window that has the X keyboard focus: 0 for none, 1 for PointerRoot. */
    unsigned long focusWindow() const;
    void giveFocusTo (unsigned long window);
    /** The innermost mapped window at a point of the screen. */
    unsigned long windowAt (juce::Point<int> screenPosition) const;
    /** Whether window is ancestor itself or lies inside it. */
    bool isWithin (unsigned long window, unsigned long ancestor) const;

private:
    void flush() const;

    void* display = nullptr;
    bool available = false;

    JUCE_DECLARE_NON_COPYABLE (XTestInput)
};
} // namespace tundra::x11
