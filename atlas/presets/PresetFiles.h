#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "UserFolders.h"

#include <optional>

namespace atlas
{
/** Where a product keeps its presets: a base folder under the user's documents folder with the
    user presets, the Default preset and the favourites list. Nothing is created until needed. */
struct PresetLocations
{
    static inline const juce::String extension { ".atlaspreset" };

    /** The base folder "Corvane/<productCode>" inside documentsFolder (the user's by default). */
    explicit PresetLocations (const juce::String& productCode,
                              const juce::File& documentsFolder = userFolders().documents);

    juce::File base, presets, defaultPreset, favourites;

    /** A user preset's file: its legal file name plus the extension, in the presets folder. */
    juce::File presetFile (const juce::String& name) const;
};

/** Writes the current values as a preset file through a temporary file, so a failed write
    leaves any existing file as it was. False when the folder or the file cannot be written. */
bool writePresetFile (juce::AudioProcessorValueTreeState& state, const juce::File& file,
                      const juce::String& productCode, const juce::String& description);

/** The snapshot a preset file holds, or nothing when it cannot be read or parsed. */
std::optional<juce::ValueTree> readPresetFile (const juce::File& file);

/** Moves a file to the user's recycle bin (or to the redirected one, see UserFolders). On Linux
    JUCE only uses a trash folder that exists, so the desktop-standard one is made first. */
bool moveToRecycleBin (const juce::File& file);

/** Favourite keys ("F:name", "U:name"), one per line; lines without a printing character
    are dropped, the others kept as they are. A missing file reads as an empty list. */
juce::StringArray readFavourites (const juce::File& file);
/** Writes the whole list, CRLF after every line, through a temporary file. */
bool writeFavourites (const juce::File& file, const juce::StringArray& keys);
} // namespace atlas
