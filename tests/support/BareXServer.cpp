/*
 * On Linux, connects to the default X display and creates the atoms a window manager would have
 * made, so call it before the first window opens.
 */
#include "BareXServer.h"

#if defined(__linux__)
#include <X11/Xlib.h>
#endif

namespace tundra::test
{
void prepareBareXServer()
{
#if defined(__linux__)
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    const char* windowManagerAtoms[] {
        "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_PING",
        "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
        "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS", "_WIN_HINTS", "KWM_WIN_DECORATION",
        "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE", "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_WINDOW_TYPE_COMBO",
        "_NET_WM_WINDOW_TYPE_NORMAL",
    };
    // False means create the atom if it is missing; True would only look it up. Atoms that exist
    // already are unaffected.
    for (auto* name : windowManagerAtoms)
        XInternAtom (display, name, False);
    // Left open: a server that loses its last client resets and forgets its atoms.
#endif
}
} // namespace tundra::test
