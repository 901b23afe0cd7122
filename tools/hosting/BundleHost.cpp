#include "BundleHost.h"

#include <chrono>
#include <regex>
#include <thread>

namespace juce
{
// JUCE's own step of the message loop; modal loops are off, so the host drives it itself.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace tundra::hosting
{
namespace
{
/** The file to hand to JUCE's hosting: on Windows it finds nothing in a bundle folder
        (seen under Wine), so it gets the module inside it, as Windows hosts load it. */
juce::File moduleToScan (const juce::File& bundle)
{
#if JUCE_WINDOWS
    if (bundle.isDirectory())
        return bundle.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (bundle.getFileName());
#endif
    return bundle;
}
} // namespace

LoadedPlugin loadVst3 (const juce::File& bundle, double sampleRate, int blockSize)
{
    LoadedPlugin loaded;
    if (! bundle.exists())
    {
        loaded.error = "no bundle at " + bundle.getFullPathName();
        return loaded;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, moduleToScan (bundle).getFullPathName());
    if (found.isEmpty())
    {
        loaded.error = "no VST3 plug-in found in " + bundle.getFullPathName();
        return loaded;
    }

    loaded.description = *found.getFirst();
    loaded.instance = format.createInstanceFromDescription (loaded.description, sampleRate, blockSize, loaded.error);
    return loaded;
}

#if JUCE_PLUGINHOST_LV2
LoadedPlugin loadLv2 (const juce::File& bundle, double sampleRate, int blockSize)
{
    LoadedPlugin loaded;
    // The manifest names the bundle's plug-in: "<uri> a lv2:Plugin".
    const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();
    const auto text = manifest.toStdString();
    std::smatch match;
    if (! std::regex_search (text, match, std::regex (R"(<([^>]+)>\s+a\s+lv2:Plugin)")))
    {
        loaded.error = "no LV2 plug-in named in " + bundle.getChildFile ("manifest.ttl").getFullPathName();
        return loaded;
    }
    const juce::String uri (match[1].str());

    // The instance keeps the format's world of bundles alive after the format has gone.
    juce::LV2PluginFormat format;
    // LV2 hosting first loads the bundles where hosts look (~/.lv2 and the system folders), and
    // of two bundles with one URI lilv keeps the first: another copy there would answer instead.
    const auto locations = format.getDefaultLocationsToSearch();
    for (int i = 0; i < locations.getNumPaths(); ++i)
        for (const auto& other : locations[i].findChildFiles (juce::File::findDirectories, false, "*.lv2"))
            if (other != bundle && other.getChildFile ("manifest.ttl").loadFileAsString().contains ("<" + uri + ">"))
            {
                loaded.error = "LV2 hosting would load the copy in " + other.getFullPathName() + ", not "
                               + bundle.getFullPathName();
                return loaded;
            }
    format.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, uri);
    if (found.isEmpty())
    {
        loaded.error = "LV2 hosting found no plug-in " + uri + " in " + bundle.getFullPathName();
        return loaded;
    }

    loaded.description = *found.getFirst();
    loaded.instance = format.createInstanceFromDescription (loaded.description, sampleRate, blockSize, loaded.error);
    return loaded;
}
#endif

LoadedPlugin loadBundle (const juce::File& bundle, double sampleRate, int blockSize)
{
#if JUCE_PLUGINHOST_LV2
    if (bundle.hasFileExtension (".lv2"))
        return loadLv2 (bundle, sampleRate, blockSize);
#endif
    return loadVst3 (bundle, sampleRate, blockSize);
}

juce::String describe (juce::AudioPluginInstance& instance)
{
    juce::String text;
    for (const auto isInput : { true, false })
        for (int b = 0; b < instance.getBusCount (isInput); ++b)
            if (const auto* bus = instance.getBus (isInput, b))
                text << (isInput ? "in  " : "out ") << bus->getName() << ": "
                     << (bus->isEnabled() ? bus->getCurrentLayout() : bus->getLastEnabledLayout()).getDescription()
                     << (bus->isEnabled() ? "" : " (inactive)") << "\n";

    const auto& params = instance.getParameters();
    for (int i = 0; i < params.size(); ++i)
        text << juce::String (i + 1).paddedLeft (' ', 2) << "  " << params[i]->getName (64).paddedRight (' ', 20)
             << params[i]->getCurrentValueAsText() << "\n";
    return text;
}

EditorWindow::EditorWindow (juce::AudioPluginInstance& instance, float scale)
    : juce::DocumentWindow (instance.getName(), juce::Colours::darkgrey, 0)
{
    // No buttons, and a title bar JUCE draws: the window looks the same with or without a window manager.
    setUsingNativeTitleBar (false);
    editor = instance.createEditorIfNeeded();
    if (editor == nullptr)
        return;
    editor->setScaleFactor (scale);
    setContentOwned (editor, true);
    setTopLeftPosition (0, 0);
    setVisible (true);
}

EditorWindow::~EditorWindow()
{
    clearContentComponent(); // deletes the editor while the plug-in it shows still lives
}

void dispatchMessagesFor (int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
    while (std::chrono::steady_clock::now() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
}

bool dispatchMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMilliseconds);
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    return true;
}

juce::AudioBuffer<float> render (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input,
                                 double sampleRate, int blockSize)
{
    instance.prepareToPlay (sampleRate, blockSize);
    auto output = input;
    juce::AudioBuffer<float> block (
        juce::jmax (2, instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        const auto n = juce::jmin (blockSize, input.getNumSamples() - start);
        block.clear();
        for (int c = 0; c < juce::jmin (2, input.getNumChannels()); ++c)
            block.copyFrom (c, 0, input, c, start, n);
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), block.getNumChannels(), n);
        instance.processBlock (view, midi);
        for (int c = 0; c < output.getNumChannels(); ++c)
            output.copyFrom (c, start, view, c, 0, n);
        midi.clear();
    }
    instance.releaseResources();
    return output;
}
} // namespace tundra::hosting
