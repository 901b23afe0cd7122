/*
 * Drives the pointer, the keys and the input focus through the X server, and asks it which window
 * has the focus or lies at a point, all over one connection opened in the constructor and closed
 * in the destructor. The methods that send something end in flush(), so the server has handled the
 * request when they return. They hand the connection straight to Xlib, so isAvailable() has to be
 * true before any of them is called.
 */
#include "XTestInput.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace tundra::x11
{
namespace
{
Display* dpy (void* display) { return static_cast<Display*> (display); }
} // namespace

XTestInput::XTestInput()
{
    display = XOpenDisplay (nullptr);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    available = display != nullptr && XTestQueryExtension (dpy (display), &eventBase, &errorBase, &major, &minor);
}

XTestInput::~XTestInput()
{
    if (display != nullptr)
        XCloseDisplay (dpy (display));
}

void XTestInput::flush() const
{
    // Once the server has answered, it has delivered every event sent so far to its client.
    XSync (dpy (display), False);
}

void XTestInput::moveTo (juce::Point<int> at)
{
    XTestFakeMotionEvent (dpy (display), DefaultScreen (dpy (display)), at.x, at.y, CurrentTime);
    flush();
}

void XTestInput::click (juce::Point<int> at)
{
    // A button event carries no position: the server applies it wherever the pointer is, so the
    // move comes first.
    moveTo (at);
    XTestFakeButtonEvent (dpy (display), Button1, True, CurrentTime);
    XTestFakeButtonEvent (dpy (display), Button1, False, CurrentTime);
    flush();
}

bool XTestInput::tap (const juce::String& keyName, bool withShift)
{
    const auto key = XKeysymToKeycode (dpy (display), XStringToKeysym (keyName.toRawUTF8()));
    const auto shift = XKeysymToKeycode (dpy (display), XK_Shift_L);
    // Both keycodes are looked up before any event goes out, so a false return leaves no key held
    // down.
    if (key == 0 || (withShift && shift == 0))
        return false;
    // Shift goes down before the key and comes up after it, so the key's press and release both
    // happen with Shift held.
    if (withShift)
        XTestFakeKeyEvent (dpy (display), shift, True, CurrentTime);
    XTestFakeKeyEvent (dpy (display), key, True, CurrentTime);
    XTestFakeKeyEvent (dpy (display), key, False, CurrentTime);
    if (withShift)
        XTestFakeKeyEvent (dpy (display), shift, False, CurrentTime);
    flush();
    return true;
}

unsigned long XTestInput::focusWindow() const
{
    Window focused = None;
    int revert = 0;
    XGetInputFocus (dpy (display), &focused, &revert);
    return focused;
}

void XTestInput::giveFocusTo (unsigned long window)
{
    XSetInputFocus (dpy (display), window, RevertToParent, CurrentTime);
    flush();
}

unsigned long XTestInput::windowAt (juce::Point<int> at) const
{
    const auto root = DefaultRootWindow (dpy (display));
    Window window = root, child = None;
    int x = 0, y = 0;
    // Each pass finds the mapped child of window that contains the point and steps into it; with
    // no such child, window is the innermost.
    while (XTranslateCoordinates (dpy (display), root, window, at.x, at.y, &x, &y, &child) && child != None)
        window = child;
    return window;
}

bool XTestInput::isWithin (unsigned long window, unsigned long ancestor) const
{
    for (Window w = window; w != None;)
    {
        if (w == ancestor)
            return true;
        Window root = None, parent = None, *children = nullptr;
        unsigned int count = 0;
        if (! XQueryTree (dpy (display), w, &root, &parent, &children, &count))
            return false;
        // Xlib allocates the list of children, which is not needed here but has to be freed on
        // each step.
        if (children != nullptr)
            XFree (children);
        // The root window's parent is None, which ends the climb when ancestor was not met on the
        // way.
        w = parent;
    }
    return false;
}
} // namespace tundra::x11
