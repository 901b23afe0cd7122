#pragma once

#include "manual/ManualFacts.h"
#include "manual/ManualPictures.h"

namespace tundra::manual
{
/** Text with &, <, > and quotes written as HTML entities. */
juce::String escapeHtml (const juce::String& text);

/** Fills the manual's source text: each {{placeholder}} becomes the HTML it stands for, from the
    facts, the pictures and the typefaces in fontFolder. Placeholders:
    {{version}}, {{parameters}}, {{controls:<group>}}, {{styles}}, {{presets}}, {{keyboard}},
    {{help:<control title or place>}}, {{place-help:<place>}}, {{picture:<name>}}, {{font:<file>}}.
    An unknown placeholder, or one whose subject does not exist, is an error: its message is put
    in `error` and the result is empty. */
juce::String fillTemplate (const juce::String& source, const Facts& facts, const std::vector<Picture>& pictures,
                           const juce::File& fontFolder, juce::String& error);
} // namespace tundra::manual
