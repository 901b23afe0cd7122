/*
 * Checks where user data goes during a test run, then follows one skin choice through the settings
 * file. The skin test writes through one properties object and reads through a second on the same
 * file, so the value has to travel by disk. Both tests take the settings path from the code under
 * test, and the skin test deletes that file before and after itself, so it starts with no stored
 * choice.
 */
#include "atlas/gui/StoredSkin.h"
#include "atlas/presets/SettingsStore.h"
#include "atlas/presets/UserFolders.h"
#include "ember/plugin/EmberProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Every test program redirects the user folders to a scratch folder of its own, on every
// platform, so nothing a test writes or deletes is the user's.
TEST (UserFolders, TestsUseAScratchFolderForPresetsSettingsAndTheRecycleBin)
{
    const auto folders = atlas::userFolders();
    ASSERT_TRUE (folders.redirected);
    const juce::File root (juce::SystemStats::getEnvironmentVariable (atlas::UserFolders::redirectVariable, {}));
    EXPECT_TRUE (root.isDirectory());

    ember::EmberProcessor processor;
    EXPECT_TRUE (processor.getPresetManager().getBaseFolder().isAChildOf (root));
    EXPECT_TRUE (atlas::settingsStoreFile().isAChildOf (root));
    EXPECT_TRUE (folders.recycleBin.isAChildOf (root));
}

TEST (SettingsStore, SkinDefaultsToInstrumentAndADarkChoiceReachesTheNextInstance)
{
    const auto file = atlas::settingsStoreFile();
    EXPECT_EQ (file.getFileName(), "settings.xml");
    EXPECT_EQ (file.getParentDirectory().getFileName(), "Corvane");
    file.deleteFile();

    {
        juce::PropertiesFile fresh (file, atlas::settingsStoreOptions());
        EXPECT_EQ (atlas::readStoredSkin (fresh), atlas::Skin::instrument);
        atlas::storeSkin (atlas::Skin::dark, fresh);
        EXPECT_TRUE (file.existsAsFile()) << "saved at once";
    }
    juce::PropertiesFile later (file, atlas::settingsStoreOptions());
    EXPECT_EQ (atlas::readStoredSkin (later), atlas::Skin::dark);

    // Unrecognised text reads as instrument: an empty value, "Dark" with its capital, and even
    // "onyx", though storeSkin accepts that skin.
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
