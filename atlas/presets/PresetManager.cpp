/*
 * Keeps the list of factory and user presets and carries out loads, saves and favourites on it. A
 * load notes the kept parameters, resets to defaults, applies the preset's values, puts the kept
 * ones back, then announces the name and broadcasts a change. The name in the state tree ties
 * things together: currentIndex is found again from it after a rescan, and the edited mark
 * compares live values with a cached reference for that name. Code that changes preset files or
 * the Default file must drop that cache, which rescan() does too.
 */
#include "PresetManager.h"

#include "Snapshot.h"

#include <algorithm>

namespace atlas
{
namespace
{
constexpr float sameValue = 1.0e-7f;
const juce::String initName { "Init" }, defaultName { "Default" };

// Writes back only the values the load moved, compared exactly because both sides come from
// getValue(). It has to run after the preset's values are applied, or they would overwrite the
// kept ones.
void restoreKept (const std::vector<std::pair<juce::RangedAudioParameter*, float>>& kept, UndoGrouping& undo)
{
    for (const auto& [parameter, value] : kept)
        if (parameter->getValue() != value)
        {
            parameter->setValueNotifyingHost (value);
            undo.recordNow (*parameter);
        }
}
} // namespace

// Must be called before anything is reset, since it stores the values of that moment. The pointers
// belong to the processor, so the result lasts only as long as its parameters do.
std::vector<std::pair<juce::RangedAudioParameter*, float>>
captureKeptParameters (juce::AudioProcessorValueTreeState& state, const KeptOnLoad& keep, bool forPresetLoad)
{
    std::vector<std::pair<juce::RangedAudioParameter*, float>> kept;
    auto ids = keep.always;
    if (forPresetLoad)
        ids.addArray (keep.presetLoadsToo);
    for (const auto& id : ids)
        if (auto* p = state.getParameter (id))
            kept.emplace_back (p, p->getValue());
    return kept;
}

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& s, UndoGrouping& u, const juce::String& code,
                              std::vector<FactoryPreset> presets, KeptOnLoad keep, const juce::File& documentsFolder)
    : state (s),
      undo (u),
      productCode (code),
      keptOnLoad (std::move (keep)),
      locations (code, documentsFolder),
      factoryPresets (std::move (presets))
{
    rescan();
    favourites = readFavourites (locations.favourites);
    if (locations.defaultPreset.existsAsFile())
    {
        applyDefaultFile();
        // The values reach the tree now rather than at its next periodic update, so clearing the
        // history makes the start-up load impossible to undo.
        state.copyState();
        if (state.undoManager != nullptr)
            state.undoManager->clearUndoHistory();
    }
}

juce::String PresetManager::getCurrentPresetName() const
{
    // A state without the property reads as "Default", so a new instance has a name before any
    // load.
    return state.state.hasProperty (presetNameProperty) ? state.state[presetNameProperty].toString() : defaultName;
}

void PresetManager::setPresetName (const juce::String& name)
{
    state.state.setProperty (presetNameProperty, name, nullptr); // outside undo
}

// The hasProperty() test covers a first loadDefault(): the name already reads as "Default" without
// being stored, and only setPresetName() puts it into the tree.
void PresetManager::announceLoad (const juce::String& name)
{
    // A property set to the value it has sends nothing, yet a reload is a load all the same:
    // listeners (a product may clear what it still sounds) hear of every one.
    if (getCurrentPresetName() == name && state.state.hasProperty (presetNameProperty))
        state.state.sendPropertyChangeMessage (presetNameProperty);
    else
        setPresetName (name);
}

void PresetManager::rescan()
{
    entries.clear();
    // A file may have changed under the same name, so the reference for the edited mark is read
    // again on the next isEdited().
    referenceLoaded = false;
    for (int i = 0; i < (int) factoryPresets.size(); ++i)
    {
        const auto& f = factoryPresets[(size_t) i];
        entries.push_back ({ f.name, f.category, true, i, {}, f.description });
    }

    if (locations.presets.isDirectory())
    {
        auto files = locations.presets.findChildFiles (juce::File::findFiles, false, // hidden files too
                                                       "*" + PresetLocations::extension);
        std::sort (files.begin(), files.end(),
                   [] (const juce::File& a, const juce::File& b)
                   { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });
        for (const auto& file : files)
        {
            const auto xml = juce::parseXML (file);
            // A file that does not parse still gets an entry, with an empty description. The file
            // name, not anything inside, is the preset's name.
            entries.push_back ({ file.getFileNameWithoutExtension(), "User", false, -1, file,
                                 xml != nullptr ? xml->getStringAttribute ("description") : juce::String() });
        }
    }

    findCurrentIndex();
}

void PresetManager::findCurrentIndex()
{
    const auto name = getCurrentPresetName();
    currentIndex = -1;
    for (int i = 0; i < (int) entries.size(); ++i)
        if (entries[(size_t) i].name == name)
            currentIndex = i; // the last one: a user preset shadows a factory namesake
    sendChangeMessage();
}

void PresetManager::followRestoredState()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // An update still queued from another thread would only repeat this one.
        cancelPendingUpdate();
        findCurrentIndex();
    }
    else
    {
        triggerAsyncUpdate();
    }
}

void PresetManager::handleAsyncUpdate() { findCurrentIndex(); }

void PresetManager::applyDefaultFile()
{
    // The reset runs even when the file is absent or unreadable, so the result is then the plain
    // defaults; otherwise it covers parameters the file does not name.
    resetToDefaults (state);
    if (const auto tree = readPresetFile (locations.defaultPreset))
        applySnapshot (state, *tree);
}

void PresetManager::loadPreset (int index)
{
    if (! isValidIndex (index))
        return;
    const auto named = undo.beginNamedChange ("Load preset");
    const auto kept = captureKeptParameters (state, keptOnLoad, true);
    const auto& entry = entries[(size_t) index];
    if (entry.isFactory)
    {
        resetToDefaults (state);
        // Factory values are plain: 25 in a linear 0 to 100 range becomes 0.25. The comparison is
        // with the value just reset, so an entry equal to the default makes no further gesture.
        for (const auto& [id, value] : factoryPresets[(size_t) entry.factoryIndex].values)
            if (auto* p = state.getParameter (id))
                if (const auto normalised = p->convertTo0to1 (value);
                    std::abs (normalised - p->getValue()) >= sameValue)
                {
                    p->beginChangeGesture();
                    p->setValueNotifyingHost (normalised);
                    p->endChangeGesture();
                }
    }
    else if (const auto tree = readPresetFile (entry.file))
    {
        resetToDefaults (state);
        applySnapshot (state, *tree);
    }
    restoreKept (kept, undo);
    // Set by position rather than looked up by name, so a factory preset that shares its name with
    // a user one stays the current entry.
    currentIndex = index;
    announceLoad (entry.name);
    sendChangeMessage();
}

void PresetManager::loadDefault()
{
    {
        // The inner scope ends the named change before listeners hear of the new name.
        const auto named = undo.beginNamedChange ("Load default");
        const auto kept = captureKeptParameters (state, keptOnLoad, false);
        applyDefaultFile();
        restoreKept (kept, undo);
    }
    currentIndex = -1;
    announceLoad (defaultName);
    sendChangeMessage();
}

void PresetManager::loadInit()
{
    {
        const auto named = undo.beginNamedChange ("Load init");
        const auto kept = captureKeptParameters (state, keptOnLoad, false);
        resetToDefaults (state);
        restoreKept (kept, undo);
    }
    currentIndex = -1;
    announceLoad (initName);
    sendChangeMessage();
}

void PresetManager::revert()
{
    const auto name = getCurrentPresetName();
    if (name == initName)
        return loadInit();
    for (int i = 0; i < (int) entries.size(); ++i)
        if (entries[(size_t) i].name == name)
            return loadPreset (i);
    loadDefault();
}

void PresetManager::step (int delta)
{
    const auto count = (int) entries.size();
    if (count == 0)
        return;
    // Without a current entry, stepping forward starts at the first preset and stepping back, or
    // by 0, at the last.
    if (currentIndex < 0)
        return loadPreset (delta <= 0 ? count - 1 : 0);
    // The added count handles a negative remainder: with 5 entries, index 0 and delta -1, -1 % 5
    // is -1, plus 5 is 4, the last entry. Index 4 and delta 1 give 5 % 5 = 0, the first.
    loadPreset (((currentIndex + delta) % count + count) % count);
}

bool PresetManager::saveUserPreset (const juce::String& name, const juce::String& description)
{
    const auto legal = juce::File::createLegalFileName (name.trim());
    if (legal.isEmpty() || ! locations.presets.createDirectory())
        return false;
    if (! writePresetFile (state, locations.presets.getChildFile (legal + PresetLocations::extension), productCode,
                           description))
        return false;
    // The legal form becomes the name because rescan() names entries after their files; set first,
    // it lets rescan() find the new entry as the current one.
    setPresetName (legal);
    rescan();
    return true;
}

bool PresetManager::saveCurrentAsDefault()
{
    if (! locations.base.createDirectory() || ! writePresetFile (state, locations.defaultPreset, productCode, {}))
        return false;
    referenceLoaded = false;
    return true;
}

// Nothing to remove counts as success. The live values stay as they are; only what "Default"
// stands for changes, so the reference is dropped.
bool PresetManager::resetDefaultToInit()
{
    referenceLoaded = false;
    return ! locations.defaultPreset.exists() || moveToRecycleBin (locations.defaultPreset);
}

bool PresetManager::deletePreset (int index)
{
    if (! isValidIndex (index) || entries[(size_t) index].isFactory)
        return false;
    const auto entry = entries[(size_t) index];
    const auto moved = moveToRecycleBin (entry.file);
    // The favourite goes only once the file has; a failed move leaves both, and the rescan below
    // then shows what is on disk.
    if (moved && favourites.contains ("U:" + entry.name))
    {
        favourites.removeString ("U:" + entry.name);
        writeFavourites();
    }
    rescan();
    return moved;
}

bool PresetManager::renamePreset (int index, const juce::String& newName)
{
    if (! isValidIndex (index) || entries[(size_t) index].isFactory)
        return false;
    const auto entry = entries[(size_t) index];
    const auto legal = juce::File::createLegalFileName (newName.trim());
    const auto target = entry.file.getSiblingFile (legal + PresetLocations::extension);
    if (legal.isEmpty() || target.exists() || ! entry.file.moveFileTo (target))
        return false;

    if (const auto at = favourites.indexOf ("U:" + entry.name); at >= 0)
    {
        favourites.set (at, "U:" + legal);
        writeFavourites();
    }
    if (getCurrentPresetName() == entry.name)
        setPresetName (legal);
    rescan();
    return true;
}

juce::String PresetManager::getFavouriteKey (int index) const
{
    if (! isValidIndex (index))
        return {};
    const auto& entry = entries[(size_t) index];
    return (entry.isFactory ? "F:" : "U:") + entry.name;
}

bool PresetManager::isFavourite (int index) const
{
    const auto key = getFavouriteKey (index);
    return key.isNotEmpty() && favourites.contains (key);
}

void PresetManager::setFavourite (int index, bool on)
{
    const auto key = getFavouriteKey (index);
    // An index outside the list has an empty key; that and an unchanged state cause no write and
    // no broadcast.
    if (key.isEmpty() || on == isFavourite (index))
        return;
    if (on)
        favourites.add (key);
    else
        favourites.removeString (key);
    writeFavourites();
    sendChangeMessage();
}

void PresetManager::writeFavourites()
{
    // Qualified, because the member of the same name hides the free function inside the class.
    atlas::writeFavourites (locations.favourites, favourites); // a failed write leaves the list in memory changed
}

juce::String PresetManager::getCategoryOf (const Entry& entry)
{
    return entry.category.isEmpty() ? juce::String ("Factory") : entry.category;
}

std::vector<int> PresetManager::findMatches (const juce::String& search) const
{
    // Quotes keep a phrase together: warm "slow pad" gives two tokens, and both must occur
    // somewhere in the joined text. A blank search has no tokens and so matches everything.
    const auto tokens = juce::StringArray::fromTokens (search.trim(), " ", "\"");
    std::vector<int> matches;
    for (int i = 0; i < (int) entries.size(); ++i)
    {
        const auto& e = entries[(size_t) i];
        const auto text = e.name + " " + e.category + " " + e.description;
        if (std::all_of (tokens.begin(), tokens.end(),
                         [&text] (const juce::String& token) { return text.containsIgnoreCase (token.unquoted()); }))
            matches.push_back (i);
    }
    return matches;
}

std::vector<PresetManager::Row> PresetManager::buildRows (const juce::String& search) const
{
    std::vector<Row> rows;
    if (search.trim().isNotEmpty())
    {
        auto matches = findMatches (search);
        std::stable_partition (matches.begin(), matches.end(), [this] (int i) { return isFavourite (i); });
        const auto count = (int) matches.size();
        rows.push_back ({ true,
                          count == 0 ? juce::String ("No presets match")
                                     : juce::String (count) + (count == 1 ? " preset" : " presets"),
                          -1 });
        for (const auto i : matches)
            rows.push_back ({ false, entries[(size_t) i].name, i });
        return rows;
    }

    std::vector<Row> favouriteRows;
    juce::StringArray categories;
    for (int i = 0; i < (int) entries.size(); ++i)
    {
        if (isFavourite (i))
            favouriteRows.push_back ({ false, entries[(size_t) i].name, i });
        // Categories appear in order of first use; a favourite is listed twice, here and under
        // Favourites.
        categories.addIfNotAlreadyThere (getCategoryOf (entries[(size_t) i]));
    }
    if (! favouriteRows.empty())
    {
        rows.push_back ({ true, "Favourites", -1 });
        rows.insert (rows.end(), favouriteRows.begin(), favouriteRows.end());
    }
    for (const auto& category : categories)
    {
        rows.push_back ({ true, category, -1 });
        for (int i = 0; i < (int) entries.size(); ++i)
            if (getCategoryOf (entries[(size_t) i]) == category)
                rows.push_back ({ false, entries[(size_t) i].name, i });
    }
    return rows;
}

void PresetManager::loadReference (const juce::String& name)
{
    referenceName = name;
    referenceValues.clear();
    referenceLoaded = false;
    // Read as a load applies the file: the first usable value for each parameter counts.
    const auto fill = [this] (const juce::ValueTree& tree)
    {
        for (const auto& child : tree)
            if (auto* parameter = state.getParameter (child["id"].toString()))
                if (const auto plain = storedPlainValue (child.getProperty ("value", 0.0), *parameter))
                    referenceValues.emplace (parameter->getParameterID(), *plain);
    };

    // An empty map is a complete reference: isEdited() falls back to each parameter's default. The
    // same holds for "Default" without a file.
    if (name == initName)
    {
        referenceLoaded = true;
        return;
    }
    if (name == defaultName)
    {
        if (const auto tree = readPresetFile (locations.defaultPreset))
            fill (*tree);
        referenceLoaded = true;
        return;
    }
    for (const auto& entry : entries)
    {
        if (entry.name != name)
            continue;
        if (entry.isFactory)
        {
            // Assignment lets the last value of a repeated ID win, as setting them one after
            // another does in loadPreset().
            for (const auto& [id, value] : factoryPresets[(size_t) entry.factoryIndex].values)
                referenceValues[id] = value;
            referenceLoaded = true;
            return;
        }
        // When the file cannot be read the search goes on to a further entry of that name; with
        // none, referenceLoaded stays false and the next isEdited() tries again.
        if (const auto tree = readPresetFile (entry.file))
        {
            fill (*tree);
            referenceLoaded = true;
            return;
        }
    }
}

bool PresetManager::isEdited()
{
    const auto name = getCurrentPresetName();
    if (name != referenceName || ! referenceLoaded)
        loadReference (name);
    if (! referenceLoaded)
        return false;

    for (auto* p : state.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr || ranged->getParameterID() == "bypass")
            continue;
        const auto found = referenceValues.find (ranged->getParameterID());
        const auto reference =
            found != referenceValues.end() ? ranged->convertTo0to1 (found->second) : ranged->getDefaultValue();
        // Values are normalised, so the tolerance is 0.05 % of the travel: on a linear 0 to 100
        // range a change of 0.04 (0.0004) goes unnoticed and one of 0.06 (0.0006) marks an edit.
        if (std::abs (reference - ranged->getValue()) > 0.0005f)
            return true;
    }
    return false;
}
} // namespace atlas
