#pragma once

#include "atlas/gui/Skin.h"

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

/** The stored skin: dark only when the text is exactly "dark". */
Skin readStoredSkin (juce::PropertiesFile& store = settingsStore());

/** Stores the skin choice and saves at once, so it is on disk before the menu closes. */
void storeSkin (Skin skin, juce::PropertiesFile& store = settingsStore());
} // namespace atlas
