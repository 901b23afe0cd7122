// Reaches into the window system through JUCE's own X11 declarations.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "atlas/gui/HostKeyboard.h"

#if JUCE_WINDOWS
 #include <windows.h>
#endif

namespace atlas
{
namespace
{
#if JUCE_LINUX || JUCE_BSD
/** The host's top-level window around ours: the nearest ancestor a window manager manages (it
    carries WM_STATE), else the one just below the root; ours itself when it is top-level. */
::Window hostTopLevelWindow (::Display* display, ::Window ours)
{
    auto* x = juce::X11Symbols::getInstance();
    const auto wmState = x->xInternAtom (display, "WM_STATE", True);
    auto window = ours;
    for (;;)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (x->xQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return ours;
        if (children != nullptr)
            x->xFree (children);
        if (parent == 0 || parent == root)
            return window;
        window = parent;
        if (wmState != None)
        {
            ::Atom type = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            const auto found = x->xGetWindowProperty (display, window, wmState, 0, 0, False, AnyPropertyType, &type,
                                                      &format, &items, &after, &data) == Success
                               && type != None;
            if (data != nullptr)
                x->xFree (data);
            if (found)
                return window;
        }
    }
}

void focusHostWindow (juce::ComponentPeer& peer)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr)
        return;
    const auto ours = (::Window) peer.getNativeHandle();
    auto* x = juce::X11Symbols::getInstance();
    // A host window that is gone meanwhile must not end the host's process over it.
    x->xSync (display, False);
    auto* const previousHandler = x->xSetErrorHandler ([] (::Display*, XErrorEvent*) { return 0; });
    const auto host = hostTopLevelWindow (display, ours);
    if (host != ours)
        x->xSetInputFocus (display, host, RevertToParent, CurrentTime);
    x->xSync (display, False);
    x->xSetErrorHandler (previousHandler);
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
