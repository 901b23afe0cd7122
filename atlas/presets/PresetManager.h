#pragma once

#include "FactoryPreset.h"
#include "PresetFiles.h"
#include "atlas/processor/UndoGrouping.h"

#include <map>
#include <vector>

namespace atlas
{
/** The parameters a load leaves as they were, by ID: those in always on every load (preset,
    Init, Default), those in presetLoadsToo on a preset load only. IDs the product lacks are
    skipped. */
struct KeptOnLoad
{
    juce::StringArray always, presetLoadsToo;
};

/** Everything the user can do with presets: the factory and user list, favourites, the Init
    and Default starting points, loading and stepping, saving, renaming and deleting, and the
    edited mark. The current preset's name lives in the state tree as "presetName".
    Message thread only. */
class PresetManager : public juce::ChangeBroadcaster, private juce::AsyncUpdater
{
public:
    struct Entry
    {
        juce::String name, category;
        bool isFactory = false;
        int factoryIndex = -1;
        juce::File file;
        juce::String description;
    };

    struct Row
    {
        bool isHeader = false;
        juce::String text;
        int entryIndex = -1;
    };

    static inline const juce::Identifier presetNameProperty { "presetName" };

    /** Builds the list, reads the favourites and applies a stored Default preset (not undoable).
        documentsFolder stands in for the user's documents folder (tests). */
    PresetManager (juce::AudioProcessorValueTreeState& state, UndoGrouping& undo, const juce::String& productCode,
                   std::vector<FactoryPreset> factoryPresets, KeptOnLoad keptOnLoad = {},
                   const juce::File& documentsFolder = userFolders().documents);

    const std::vector<Entry>& getEntries() const noexcept { return entries; }
    int getCurrentIndex() const noexcept { return currentIndex; }
    juce::String getCurrentPresetName() const;
    bool isEdited();

    void loadPreset (int index);
    void loadDefault();
    void loadInit();
    void revert();
    void step (int delta);

    bool saveUserPreset (const juce::String& name, const juce::String& description);
    bool saveCurrentAsDefault();
    bool resetDefaultToInit();
    bool hasDefaultPreset() const { return locations.defaultPreset.existsAsFile(); }
    bool deletePreset (int index);
    bool renamePreset (int index, const juce::String& newName);

    bool isFavourite (int index) const;
    void setFavourite (int index, bool on);
    juce::String getFavouriteKey (int index) const;
    static juce::String getCategoryOf (const Entry& entry);

    std::vector<Row> buildRows (const juce::String& search) const;
    std::vector<int> findMatches (const juce::String& search) const;

    juce::File getBaseFolder() const { return locations.base; }
    juce::File getPresetsFolder() const { return locations.presets; }
    void rescan();

    /** After a host restored a session: the current entry follows the restored name, on the
        message thread (now when called there, else soon). */
    void followRestoredState();

private:
    void handleAsyncUpdate() override;
    void findCurrentIndex();
    bool isValidIndex (int index) const noexcept { return index >= 0 && index < (int) entries.size(); }
    void applyDefaultFile();
    void setPresetName (const juce::String& name);
    void announceLoad (const juce::String& name);
    void loadReference (const juce::String& name);
    void writeFavourites();

    juce::AudioProcessorValueTreeState& state;
    UndoGrouping& undo;
    const juce::String productCode;
    const KeptOnLoad keptOnLoad;
    const PresetLocations locations;
    juce::String referenceName;
    bool referenceLoaded = false;
    std::map<juce::String, float> referenceValues;
    const std::vector<FactoryPreset> factoryPresets;
    std::vector<Entry> entries;
    juce::StringArray favourites;
    int currentIndex = -1;
};

/** The parameters a load leaves as they were, with their normalised values, to be put back
    after the load. */
std::vector<std::pair<juce::RangedAudioParameter*, float>>
captureKeptParameters (juce::AudioProcessorValueTreeState& state, const KeptOnLoad& keep, bool forPresetLoad);
} // namespace atlas
