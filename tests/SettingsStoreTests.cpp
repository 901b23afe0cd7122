#include "atlas/presets/SettingsStore.h"

#include <gtest/gtest.h>

namespace
{
// The test programs run with a home of their own, so these files are not the user's.
TEST (SettingsStore, SkinDefaultsToInstrumentAndADarkChoiceReachesTheNextInstance)
{
    const auto file = atlas::settingsStoreOptions().getDefaultFile();
    EXPECT_EQ (file.getFileName(), "settings.xml");
    EXPECT_EQ (file.getParentDirectory().getFileName(), "Corvane");
    file.deleteFile();

    {
        juce::PropertiesFile fresh (atlas::settingsStoreOptions());
        EXPECT_EQ (atlas::readStoredSkin (fresh), atlas::Skin::instrument);
        atlas::storeSkin (atlas::Skin::dark, fresh);
        EXPECT_TRUE (file.existsAsFile()) << "saved at once";
    }
    juce::PropertiesFile later (atlas::settingsStoreOptions());
    EXPECT_EQ (atlas::readStoredSkin (later), atlas::Skin::dark);

    for (const auto* text : { "", "Dark", "onyx", "instrument" })
    {
        later.setValue ("skin", text);
        EXPECT_EQ (atlas::readStoredSkin (later), atlas::Skin::instrument) << text;
    }
    atlas::storeSkin (atlas::Skin::onyx, later);
    EXPECT_EQ (later.getValue ("skin"), "instrument") << "the store never holds the onyx skin";
    file.deleteFile();
}
} // namespace
