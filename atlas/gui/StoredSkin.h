#pragma once

#include "atlas/gui/Skin.h"
#include "atlas/presets/SettingsStore.h"

namespace atlas
{
/** The stored skin: dark only when the text is exactly "dark". */
Skin readStoredSkin (juce::PropertiesFile& store = settingsStore());

/** Stores the skin choice and saves at once, so it is on disk before the menu closes. */
void storeSkin (Skin skin, juce::PropertiesFile& store = settingsStore());
} // namespace atlas
