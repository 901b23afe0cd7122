/*
 * Works out where the shared settings file lives and hands out one PropertiesFile for it; the
 * options and the path both come from functions here.
 */
#include "SettingsStore.h"

#include "UserFolders.h"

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

juce::File settingsStoreFile()
{
    const auto options = settingsStoreOptions();
    const auto folders = userFolders();
    if (! folders.redirected)
        return options.getDefaultFile();
    return folders.applicationData.getChildFile (options.folderName)
        .getChildFile (options.applicationName + options.filenameSuffix);
}

juce::PropertiesFile& settingsStore()
{
    // Built on the first call and kept until the process ends, so a redirect set later has no
    // effect.
    static juce::PropertiesFile store (settingsStoreFile(), settingsStoreOptions());
    return store;
}
} // namespace atlas
