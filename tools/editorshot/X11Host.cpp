/*
 * Prepares an X server for JUCE windows and reads windows and pixels back from it through Xlib.
 * prepareHost belongs before the GUI starts: it keeps one connection open for the life of the
 * process, and the atoms and theme setting it publishes depend on that connection. The queries
 * each open a short connection of their own, closed on every return path, and share no state with
 * one another. Failure shows as false or as an empty rectangle or image. Areas are in physical
 * screen pixels, so what windowOf finds can go straight to capture.
 */
#include "X11Host.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <iostream>
#include <memory>

namespace tundra::x11
{
namespace
{
// Lets a unique_ptr close the connection, which also makes the server drop the windows and
// selections created through it.
struct DisplayCloser
{
    void operator() (Display* display) const { XCloseDisplay (display); }
};
using DisplayConnection = std::unique_ptr<Display, DisplayCloser>;

// XDestroyImage is a macro, so it needs this wrapper to serve as a deleter; it frees the pixel
// data along with the structure.
struct ImageDestroyer
{
    void operator() (XImage* image) const { XDestroyImage (image); }
};

// Xlib's default handler ends the process on a protocol error. This one reports and returns, so a
// request on a window that has just closed does not stop the run; Xlib ignores the returned value.
int reportError (Display* display, XErrorEvent* event)
{
    char text[128] {};
    XGetErrorText (display, event->error_code, text, (int) sizeof (text));
    std::cerr << "X error: " << text << " (request " << (int) event->request_code << ")" << std::endl;
    return 0;
}

/** JUCE sets window properties by atoms that a window manager creates, and some it reads
        without checking; a bare server has none of them. */
void createWindowManagerAtoms (Display* display)
{
    const char* names[] {
        "WM_PROTOCOLS",
        "WM_TAKE_FOCUS",
        "WM_DELETE_WINDOW",
        "WM_CHANGE_STATE",
        "WM_STATE",
        "_NET_WM_PING",
        "_NET_WM_WINDOW_TYPE",
        "_NET_WM_STATE",
        "_NET_WM_STATE_HIDDEN",
        "_NET_WM_STATE_FULLSCREEN",
        "_NET_FRAME_EXTENTS",
        "_NET_WORKAREA",
        "_MOTIF_WM_HINTS",
        "_WIN_HINTS",
        "KWM_WIN_DECORATION",
        "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE",
        "_NET_WM_ALLOWED_ACTIONS",
        "_NET_WM_WINDOW_TYPE_COMBO",
        "_NET_WM_WINDOW_TYPE_NORMAL",
    };
    // False asks the server to create the atom when it does not exist yet.
    for (const auto* name : names)
        XInternAtom (display, name, False);
}

// Writes the lowest byte first whatever the machine's own order, matching the byte order that the
// settings block declares: 0x0102 in 2 bytes becomes 02 01.
void appendLittleEndian (juce::MemoryBlock& bytes, juce::uint32 value, size_t size)
{
    for (size_t i = 0; i < size; ++i)
    {
        const auto byte = (char) ((value >> (8 * i)) & 0xff);
        bytes.append (&byte, 1);
    }
}

// Fills up to the next multiple of 4, as the format aligns its fields: the 13 characters of
// "Net/ThemeName" take 16 bytes. The length field written before the text holds the unpadded 13.
void appendPadded (juce::MemoryBlock& bytes, const char* text)
{
    const auto length = std::strlen (text);
    bytes.append (text, length);
    for (auto i = length; i % 4 != 0; ++i)
        bytes.append ("", 1);
}

// The selection for screen 0, whose owner is the settings manager. Publishing and checking both go
// through here, so they ask about the same one.
Atom settingsSelection (Display* display) { return XInternAtom (display, "_XSETTINGS_S0", False); }

/** Desktops run a settings manager (XSETTINGS) that names the theme. Where none does, a
        JUCE app asks gsettings in a child process instead, forking itself when a window opens. */
void publishThemeName (Display* display)
{
    const auto selection = settingsSelection (display);
    // A manager that already runs keeps its role; this also makes a second call harmless.
    if (XGetSelectionOwner (display, selection) != None)
        return;

    constexpr juce::uint32 serial = 1, stringType = 1;
    const char* const name = "Net/ThemeName";
    const char* const theme = "Adwaita";
    // The block is a 12-byte header, 20 bytes for type, name length and padded name, and 16 for
    // serial, value length and padded value: 48 bytes. Readers walk it by these lengths, so the
    // order and the field sizes must stay.
    juce::MemoryBlock settings;
    appendLittleEndian (settings, LSBFirst, 4); // byte order, then three bytes of padding
    appendLittleEndian (settings, serial, 4);
    appendLittleEndian (settings, 1, 4); // one setting
    appendLittleEndian (settings, stringType, 2);
    appendLittleEndian (settings, (juce::uint32) std::strlen (name), 2);
    appendPadded (settings, name);
    appendLittleEndian (settings, serial, 4);
    appendLittleEndian (settings, (juce::uint32) std::strlen (theme), 4);
    appendPadded (settings, theme);

    // Never mapped, so nothing appears on the screen: the window exists to carry the property and
    // own the selection.
    const auto owner = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
    const auto property = XInternAtom (display, "_XSETTINGS_SETTINGS", False);
    XChangeProperty (display, owner, property, property, 8, PropModeReplace,
                     static_cast<const unsigned char*> (settings.getData()), (int) settings.getSize());
    // Ownership is taken last, so a client that finds the owner can already read its settings.
    XSetSelectionOwner (display, selection, owner, CurrentTime);
}

/** A window property's raw items, or an empty block when the window has none by that name. */
juce::MemoryBlock propertyOf (Display* display, Window window, const char* name, int& format)
{
    Atom type {};
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    // True looks the name up without creating it; a name the server does not know cannot be on any
    // window. The format then stays as the caller set it, which is why callers start it at 0.
    const auto property = XInternAtom (display, name, True);
    if (property == None
        || XGetWindowProperty (display, window, property, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                               &remaining, &data)
               != Success
        || data == nullptr)
        return {};
    // Xlib hands 32-bit items over as longs.
    const auto itemSize = format == 32 ? sizeof (long) : (size_t) format / 8;
    // The block takes its own copy, so Xlib's buffer can be freed at once. Where long has 8 bytes,
    // a single 32-bit item fills 8 bytes here.
    juce::MemoryBlock bytes (data, count * itemSize);
    XFree (data);
    return bytes;
}

/** The process that made the window, as its toolkit declares it (_NET_WM_PID), or -1. */
long processOf (Display* display, Window window)
{
    int format = 0;
    const auto bytes = propertyOf (display, window, "_NET_WM_PID", format);
    // Accepts exactly one 32-bit item; anything else would be misread as a process number.
    return format == 32 && bytes.getSize() == sizeof (long) ? *static_cast<const long*> (bytes.getData()) : -1;
}

/** The window's title: toolkits write it as UTF-8, which XFetchName does not read. */
juce::String titleOf (Display* display, Window window)
{
    int format = 0;
    const auto bytes = propertyOf (display, window, "WM_NAME", format);
    return format == 8 ? juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize())
                       : juce::String();
}

juce::Rectangle<int> screenAreaOf (Display* display)
{
    const auto screen = DefaultScreen (display);
    return { DisplayWidth (display, screen), DisplayHeight (display, screen) };
}

/** An 8-bit channel from a pixel by its mask, whatever the visual's depth. */
juce::uint8 channel (unsigned long pixel, unsigned long mask)
{
    // Without this return an empty mask would keep the loop below from ending.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    // Stretches the field to 0..255: with mask 0xF800 the shift is 11 and the largest value 31, so
    // 16 becomes 16 * 255 / 31 = 131 and 31 becomes 255.
    return (juce::uint8) (((pixel & mask) >> shift) * 255 / (mask >> shift));
}
} // namespace

bool prepareHost (ThemeName themeName)
{
    XInitThreads();
    XSetErrorHandler (reportError);
    // Xvfb forgets its atoms when its last client leaves, and a settings manager must stay: this
    // connection lasts to the end.
    static const DisplayConnection keptOpen (XOpenDisplay (nullptr));
    // The static is opened once, so a first call that finds no display decides the answer for
    // later calls as well.
    if (keptOpen == nullptr)
        return false;
    createWindowManagerAtoms (keptOpen.get());
    if (themeName == ThemeName::publishWhereMissing)
        publishThemeName (keptOpen.get());
    // Requests wait in a buffer until sent; this makes the server handle them before returning, so
    // connections opened next see the atoms and the theme.
    XSync (keptOpen.get(), False);
    return true;
}

bool settingsManagerRuns()
{
    // Also true when the owner is the window that prepareHost made.
    const DisplayConnection display (XOpenDisplay (nullptr));
    return display != nullptr && XGetSelectionOwner (display.get(), settingsSelection (display.get())) != None;
}

juce::Rectangle<int> screenArea()
{
    const DisplayConnection display (XOpenDisplay (nullptr));
    return display != nullptr ? screenAreaOf (display.get()) : juce::Rectangle<int>();
}

juce::Rectangle<int> windowOf (int processId, const juce::String& title)
{
    const DisplayConnection display (XOpenDisplay (nullptr));
    if (display == nullptr)
        return {};
    const auto root = DefaultRootWindow (display.get());
    Window rootReturn {}, parent {};
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display.get(), root, &rootReturn, &parent, &children, &count) == 0)
        return {};
    // Xlib allocates the list, and this frees it on every return below.
    const std::unique_ptr<Window, decltype (&XFree)> ownedChildren (children, &XFree);

    for (unsigned int i = 0; i < count; ++i)
    {
        // The process number tells apart windows of the same title, and a window not yet viewable
        // is passed over, so callers can poll until it shows. Only direct children of the root are
        // searched.
        XWindowAttributes attributes {};
        if (titleOf (display.get(), children[i]) != title || processOf (display.get(), children[i]) != processId
            || XGetWindowAttributes (display.get(), children[i], &attributes) == 0
            || attributes.map_state != IsViewable)
            continue;
        int x = 0, y = 0;
        Window child {};
        // Attributes give a position relative to the parent and including the border; translating
        // the window's own origin gives the screen position of its content, which matches the
        // width and height.
        XTranslateCoordinates (display.get(), children[i], root, 0, 0, &x, &y, &child);
        return { x, y, attributes.width, attributes.height };
    }
    return {};
}

juce::Image capture (juce::Rectangle<int> area)
{
    const DisplayConnection display (XOpenDisplay (nullptr));
    if (display == nullptr)
        return {};
    // XGetImage fails for an area reaching off the screen. The picture can therefore be smaller
    // than asked: 800 pixels from x = 600 on a 1024-wide screen give 424.
    area = area.getIntersection (screenAreaOf (display.get()));
    if (area.isEmpty())
        return {};

    // Reading the root window gives what is visible there, embedded child windows and anything
    // overlapping included.
    const std::unique_ptr<XImage, ImageDestroyer> pixels (
        XGetImage (display.get(), DefaultRootWindow (display.get()), area.getX(), area.getY(),
                   (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), AllPlanes, ZPixmap));
    if (pixels == nullptr)
        return {};

    // Left uncleared, since the loop writes every pixel.
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    const juce::Image::BitmapData out (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto pixel = XGetPixel (pixels.get(), x, y);
            out.setPixelColour (x, y,
                                juce::Colour (channel (pixel, pixels->red_mask), channel (pixel, pixels->green_mask),
                                              channel (pixel, pixels->blue_mask)));
        }
    return image;
}
} // namespace tundra::x11
