#include "atlas/gui/StoredSkin.h"

namespace atlas
{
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
