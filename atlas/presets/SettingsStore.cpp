#include "SettingsStore.h"

namespace atlas
{
juce::PropertiesFile::Options settingsStoreOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "settings";
    options.filenameSuffix = ".xml";
    options.folderName = "Corvane";
    options.osxLibrarySubFolder = "Application Support";
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

juce::PropertiesFile& settingsStore()
{
    static juce::PropertiesFile store (settingsStoreOptions());
    return store;
}

Skin readStoredSkin (juce::PropertiesFile& store)
{
    return store.getValue ("skin", "instrument") == "dark" ? Skin::dark : Skin::instrument;
}

void storeSkin (Skin skin, juce::PropertiesFile& store)
{
    store.setValue ("skin", skin == Skin::dark ? "dark" : "instrument");
    store.saveIfNeeded(); // a failed save leaves the choice in memory for this process
}
} // namespace atlas
