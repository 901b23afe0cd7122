/*
 * Moves parameter values between the plug-in state and preset files, and loads and stores the
 * favourites list. A save goes from captureSnapshot() to XML, gains its root attributes and then
 * reaches the disk; a read stops at the value tree, which the caller applies. Deleting means
 * moving to a recycle bin, the redirected one when userFolders() says so. Failures come back as
 * false or an empty result for the caller to act on.
 */
#include "PresetFiles.h"

#include "Snapshot.h"
#include "atlas/processor/Version.h"

namespace atlas
{
PresetLocations::PresetLocations (const juce::String& productCode, const juce::File& documentsFolder)
    : base (documentsFolder.getChildFile ("Corvane").getChildFile (productCode)),
      presets (base.getChildFile ("Presets")),
      defaultPreset (base.getChildFile ("Default" + extension)),
      favourites (base.getChildFile ("Favourites.txt"))
{}

juce::File PresetLocations::presetFile (const juce::String& name) const
{
    // Characters a file name cannot hold are removed, so "A/B" and "AB" lead to the same file.
    return presets.getChildFile (juce::File::createLegalFileName (name) + extension);
}

bool writePresetFile (juce::AudioProcessorValueTreeState& state, const juce::File& file,
                      const juce::String& productCode, const juce::String& description)
{
    // A folder in the preset's place is never replaced (some file systems would let it go).
    if (file.isDirectory() || ! file.getParentDirectory().createDirectory())
        return false;

    auto tree = captureSnapshot (state);
    const auto xml = tree.createXml();
    if (xml == nullptr)
        return false;
    // The root's attributes in this order, ahead of nothing else: the children carry the values.
    xml->setAttribute ("plugin", productCode);
    xml->setAttribute ("formatVersion", 1);
    if (description.isNotEmpty())
        xml->setAttribute ("description", description);
    xml->setAttribute ("savedBy", versionString());
    return xml->writeTo (file, {});
}

std::optional<juce::ValueTree> readPresetFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return std::nullopt;
    const auto xml = juce::parseXML (file);
    if (xml == nullptr)
        return std::nullopt;
    // The root's type is not examined; applySnapshot() looks only at the children and skips those
    // whose id names no parameter.
    return juce::ValueTree::fromXml (*xml);
}

bool moveToRecycleBin (const juce::File& file)
{
    if (const auto folders = userFolders(); folders.redirected)
    {
        const auto& bin = folders.recycleBin;
        // When the bin already holds a file of that name, the newcomer gets a numbered one, so
        // earlier deletions stay.
        return file.exists() && bin.createDirectory()
               && file.moveFileTo (
                   bin.getNonexistentChildFile (file.getFileNameWithoutExtension(), file.getFileExtension(), false));
    }

#if JUCE_LINUX
    if (! juce::File ("~/.Trash").isDirectory())
        juce::File ("~/.local/share/Trash/files").createDirectory();
#endif
    return file.moveToTrash();
}

juce::StringArray readFavourites (const juce::File& file)
{
    juce::StringArray lines, keys;
    if (file.existsAsFile())
        lines.addLines (file.loadFileAsString()); // CR, LF and CRLF all end a line
    for (const auto& line : lines)
        if (line.containsNonWhitespaceChars())
            keys.add (line);
    return keys;
}

bool writeFavourites (const juce::File& file, const juce::StringArray& keys)
{
    if (file.isDirectory() || ! file.getParentDirectory().createDirectory())
        return false;
    juce::TemporaryFile temporary (file);
    // An empty list still writes one line end, which readFavourites() drops again.
    if (! temporary.getFile().replaceWithText (keys.joinIntoString ("\n") + "\n", false, false, "\r\n"))
        return false;
    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace atlas
