#include "BundleHost.h"

namespace tundra::hosting
{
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
    format.findAllTypesForFile (found, bundle.getFullPathName());
    if (found.isEmpty())
    {
        loaded.error = "no VST3 plug-in found in " + bundle.getFullPathName();
        return loaded;
    }

    loaded.description = *found.getFirst();
    loaded.instance = format.createInstanceFromDescription (loaded.description, sampleRate, blockSize, loaded.error);
    return loaded;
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
} // namespace tundra::hosting
