// Reaches into the window system through JUCE's own X11 declarations.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "atlas/gui/HostKeyboard.h"

#if JUCE_WINDOWS
 #include <windows.h>
#endif

#include <set>

#if JUCE_LINUX || JUCE_BSD
namespace
{
/** Collects the X errors of the requests made while it lives: a host window that is gone
    meanwhile must not end the host's process over it (Xlib's default handler would). */
class ScopedXErrorTrap
{
public:
    explicit ScopedXErrorTrap (::Display* d) : display (d)
    {
        juce::X11Symbols::getInstance()->xSync (display, False);
        previous = juce::X11Symbols::getInstance()->xSetErrorHandler ([] (::Display*, XErrorEvent*) { return 0; });
    }

    ~ScopedXErrorTrap()
    {
        juce::X11Symbols::getInstance()->xSync (display, False);
        juce::X11Symbols::getInstance()->xSetErrorHandler (previous);
    }

private:
    ::Display* display;
    XErrorHandler previous;
};

/** The window's parent, or 0 at the root or for a window that is gone. */
::Window parentOf (::Display* display, ::Window window, ::Window* rootOut = nullptr)
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (juce::X11Symbols::getInstance()->xQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return 0;
    if (children != nullptr)
        juce::X11Symbols::getInstance()->xFree (children);
    if (rootOut != nullptr)
        *rootOut = root;
    return parent == root ? 0 : parent;
}

bool isManagedTopLevel (::Display* display, ::Window window, ::Atom wmState)
{
    ::Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const auto found =
        juce::X11Symbols::getInstance()->xGetWindowProperty (display, window, wmState, 0, 0, False, AnyPropertyType,
                                                             &type, &format, &items, &after, &data)
            == Success
        && type != None;
    if (data != nullptr)
        juce::X11Symbols::getInstance()->xFree (data);
    return found;
}

/** The host's top-level window around ours: the nearest ancestor a window manager manages (it
    carries WM_STATE), else the one just below the root; ours itself when it is top-level. */
::Window hostTopLevelWindow (::Display* display, ::Window ours)
{
    const auto wmState = juce::X11Symbols::getInstance()->xInternAtom (display, "WM_STATE", True);
    auto window = ours;
    while (auto parent = parentOf (display, window))
    {
        window = parent;
        if (wmState != None && isManagedTopLevel (display, window, wmState))
            break;
    }
    return window;
}

bool isSameOrInside (::Display* display, ::Window window, ::Window container)
{
    for (auto w = window; w != 0; w = parentOf (display, w))
        if (w == container)
            return true;
    return false;
}

/** Where a key the plug-in leaves would have gone: the window with the keyboard when that is
    the host's, else the host's top-level window around ours; 0 when ours is top-level. */
::Window hostWindowForKeys (::Display* display, ::Window ours)
{
    ::Window focus = 0;
    int revertTo = 0;
    juce::X11Symbols::getInstance()->xGetInputFocus (display, &focus, &revertTo);
    if (focus != None && focus != PointerRoot && ! isSameOrInside (display, focus, ours))
        return focus;
    const auto host = hostTopLevelWindow (display, ours);
    return host != ours ? host : 0;
}
} // namespace

namespace juce
{
/** The X11 windowing's hook (the build's copy of it) for every key press no component used and
    every key release. */
extern void (*passUnusedKeyToHost) (::Window ours, const XKeyEvent& event);
} // namespace juce

namespace
{
/** In a plug-in's window X hands the editor the keys typed while the pointer is over it, or while
    it has the keyboard, and JUCE would drop those it does not use. They go on to the host as they
    would have without the editor, the release of each with it. */
void passToHost (::Window ours, const XKeyEvent& event)
{
    using namespace juce;
    static std::set<unsigned int> passedPresses; // the message thread's alone
    constexpr int keyPressType = 2;              // Xlib's KeyPress, a name JUCE takes for its own
    const bool isPress = event.type == keyPressType;
    if (JUCEApplicationBase::isStandaloneApp() || (! isPress && passedPresses.erase (event.keycode) == 0))
        return;

    auto* display = XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr)
        return;
    const ScopedXErrorTrap trap (display);
    const auto target = hostWindowForKeys (display, ours);
    if (target == 0)
        return;
    if (isPress)
        passedPresses.insert (event.keycode);
    auto passed = event;
    passed.window = target;
    passed.subwindow = None;
    X11Symbols::getInstance()->xSendEvent (display, target, False, isPress ? KeyPressMask : KeyReleaseMask,
                                           reinterpret_cast<XEvent*> (&passed));
}
} // namespace
#endif

namespace atlas
{
namespace
{
#if JUCE_LINUX || JUCE_BSD
void focusHostWindow (juce::ComponentPeer& peer)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr)
        return;
    const auto ours = (::Window) peer.getNativeHandle();
    const ScopedXErrorTrap trap (display);
    const auto host = hostTopLevelWindow (display, ours);
    if (host != ours)
        juce::X11Symbols::getInstance()->xSetInputFocus (display, host, RevertToParent, CurrentTime);
}
#elif JUCE_WINDOWS
void focusHostWindow (juce::ComponentPeer& peer)
{
    const auto ours = (HWND) peer.getNativeHandle();
    const auto host = GetAncestor (ours, GA_ROOT);
    if (host != nullptr && host != ours)
        SetFocus (host);
}
#else
void focusHostWindow (juce::ComponentPeer&) {}
#endif
} // namespace

void passUnusedKeysToHost()
{
#if JUCE_LINUX || JUCE_BSD
    juce::passUnusedKeyToHost = passToHost;
#endif
}

void returnKeyboardToHost (juce::Component& partOfTheEditor)
{
    auto* top = partOfTheEditor.getTopLevelComponent();
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != nullptr && (focused == top || top->isParentOf (focused)))
        focused->giveAwayKeyboardFocus();
    if (auto* peer = top->getPeer())
        focusHostWindow (*peer);
}
} // namespace atlas
