#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace atlas
{
/** The one per-user settings file of the maker's plug-ins ("Corvane/settings.xml" in the user's
    application-data folder), shared by every instance in the process; created on first use. */
juce::PropertiesFile& settingsStore();

/** The options that name and place the settings file. */
juce::PropertiesFile::Options settingsStoreOptions();

/** Where the settings file lies: as the options place it, or in the redirected user folders. */
juce::File settingsStoreFile();
} // namespace atlas
