// Shows a built or installed VST3 bundle's editor as a host does, in a top-level window on the X
// display, and writes a PNG of what the screen shows there. The editor lives in its own embedded
// X window, so only the screen holds the whole picture, not the host's own components.
#include "X11Host.h"
#include "XTestInput.h"
#include "tools/common/Pictures.h"
#include "tools/hosting/BundleHost.h"

#include <iostream>

namespace
{
// Rounds outward, so a fractional edge never loses a pixel: a logical span from 3 to 104 at scale
// 1.5 becomes 4.5 to 156 and is returned as 4 to 156, 152 pixels wide.
juce::Rectangle<int> physical (juce::Rectangle<int> logical, float scale)
{
    return (logical.toFloat() * scale).getSmallestIntegerContainer();
}

/** A click on the editor's background, then Tab, through the X server; waits for them to land. */
bool bringTheKeyboardIn (juce::Component& editor, int tabs)
{
    tundra::x11::XTestInput input;
    if (! input.isAvailable())
    {
        std::cerr << "error: the X server has no XTest extension to send keys with\n";
        return false;
    }
    // JUCE positions are logical while XTest works in physical screen pixels, so the corner is
    // scaled before the click. An editor without a peer counts as scale 1.
    const auto scale = editor.getPeer() != nullptr ? (float) editor.getPeer()->getPlatformScaleFactor() : 1.0f;
    // The 6-pixel offset is added after scaling, so it stays 6 physical pixels at any scale.
    input.click ((editor.getScreenPosition().toFloat() * scale).roundToInt() + juce::Point<int> (6, 6));
    // The editor runs on this thread's message loop, so the click takes effect only while messages
    // are dispatched; the Tabs must come after it has given the editor the focus.
    tundra::hosting::dispatchMessagesFor (300);
    for (int i = 0; i < tabs; ++i)
        input.tap ("Tab");
    tundra::hosting::dispatchMessagesFor (500); // the ring fades in
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);
    // Returns the number after the named option, or the fallback when the option is absent. An
    // option given last has no value and reads as 0, which the check below rejects for --scale and
    // --seconds and which means no Tabs for --tab.
    const auto option = [&args] (const char* name, double fallback)
    {
        const auto index = args.indexOf (name);
        return index >= 0 ? args[index + 1].getDoubleValue() : fallback;
    };
    const auto scale = (float) option ("--scale", 1.0);
    const auto seconds = option ("--seconds", 1.0);
    const auto wholeScreen = args.contains ("--whole-screen");
    const auto tabs = (int) option ("--tab", 0.0);
    args.removeString ("--whole-screen");
    // The values have been read by now, so each option goes together with its number and only the
    // two paths should remain. Just the first occurrence is removed: a repeated option leaves
    // extra arguments and ends in the usage text.
    for (const auto* name : { "--scale", "--seconds", "--tab" })
        if (const auto index = args.indexOf (name); index >= 0)
            args.removeRange (index, 2);

    if (args.size() != 2 || args.contains ("--help") || scale <= 0.0f || seconds <= 0.0)
    {
        std::cout << "usage: tundra-editorshot <bundle.vst3> <output.png> [--scale S] [--seconds N] [--whole-screen] "
                     "[--tab N]\n"
                     "Loads the bundle through VST3 hosting, opens its editor in a host window on the X display\n"
                     "($DISPLAY; without one run it under xvfb-run -a), lets it paint for N seconds (1 by default)\n"
                     "and writes a PNG of the screen where the window is, or of the whole screen. --scale asks the\n"
                     "editor for that content scale, as a host does on a high-density screen. --tab brings the\n"
                     "keyboard in as a user does, through the X server: a click on the editor's top-left corner\n"
                     "(its background), then Tab N times, so the picture shows that control's focus ring.\n";
        return args.contains ("--help") ? 0 : 1;
    }

    const auto screen = tundra::x11::screenArea();
    if (! tundra::x11::prepareHost() || screen.isEmpty())
    {
        std::cerr << "error: no X display (DISPLAY=" << juce::SystemStats::getEnvironmentVariable ("DISPLAY", "")
                  << ")\n";
        return 1;
    }

    // Comes after prepareHost, so the atoms and the theme name exist before JUCE opens its own
    // connection. Declared before the loaded plugin, it is also destroyed after it, as the plugin
    // needs JUCE's GUI to the end.
    juce::ScopedJuceInitialiser_GUI juce;
    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
    auto loaded = tundra::hosting::loadVst3 (bundle, 48000.0, 256);
    if (! loaded)
    {
        std::cerr << "error: " << loaded.error << "\n";
        return 1;
    }
    auto& plugin = *loaded.instance;
    // Together these two calls leave just the main buses on, whatever layout the plugin loaded
    // with; the layout has to be settled before prepareToPlay.
    plugin.enableAllBuses();
    plugin.disableNonMainBuses();
    plugin.prepareToPlay (48000.0, 256);

    juce::Image shot;
    // Kept outside the block below, because the window and its editor are gone when that block
    // ends, before the plugin's resources are released.
    juce::Rectangle<int> windowArea, editorArea;
    {
        tundra::hosting::EditorWindow window (plugin, scale);
        if (window.getEditor() == nullptr)
        {
            std::cerr << "error: " << loaded.description.name << " made no editor\n";
            return 1;
        }
        // Dispatching rather than sleeping: the editor paints from this thread's messages. 0.5
        // seconds gives 500 ms.
        tundra::hosting::dispatchMessagesFor ((int) (seconds * 1000.0));
        if (tabs > 0 && ! bringTheKeyboardIn (*window.getEditor(), tabs))
            return 1;

        const auto* peer = window.getPeer();
        const auto platformScale = peer != nullptr ? (float) peer->getPlatformScaleFactor() : 1.0f;
        // Bounds have to be read while the window still exists. They become physical pixels here,
        // the unit in which the screen is captured.
        windowArea = physical (window.getScreenBounds(), platformScale);
        editorArea = physical (window.getEditor()->getScreenBounds(), platformScale);
        shot = tundra::x11::capture (wholeScreen ? screen : windowArea);
    }
    plugin.releaseResources();

    if (! shot.isValid())
    {
        std::cerr << "error: could not read the screen\n";
        return 1;
    }
    // Capturing clips to the screen, so a window reaching past an edge gives a smaller picture.
    // That is only a warning, and the run goes on.
    if (! screen.contains (windowArea))
        std::cerr << "warning: the " << windowArea.getWidth() << " x " << windowArea.getHeight()
                  << " window is larger than the " << screen.getWidth() << " x " << screen.getHeight()
                  << " screen; the picture is cut\n";

    // An editor that never painted leaves its area one colour: the host window's black.
    const auto editorInShot = wholeScreen ? editorArea : editorArea - windowArea.getPosition();
    // For a window picture the editor's area is first made relative to the window: an editor at
    // (100, 80) in a window at (100, 50) is looked for at (0, 30). Two colours are enough to pass;
    // an area wholly outside the picture counts none and fails too.
    if (tundra::distinctColours (shot, editorInShot, 2) < 2)
    {
        std::cerr << "error: the editor's area shows one colour only: it did not paint\n";
        return 1;
    }

    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (args[1]);
    // Writing waits until the paint check has passed, so a run that fails there leaves an earlier
    // picture at this path as it was.
    if (! tundra::writePng (shot, output))
    {
        std::cerr << "error: cannot write " << output.getFullPathName() << "\n";
        return 1;
    }
    std::cout << "editor of " << loaded.description.name << ": " << editorArea.getWidth() << " x "
              << editorArea.getHeight() << " pixels at scale " << scale << "; " << shot.getWidth() << " x "
              << shot.getHeight() << " of the screen written to " << output.getFullPathName() << "\n";
    return 0;
}
