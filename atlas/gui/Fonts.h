#pragma once

#include <juce_graphics/juce_graphics.h>

namespace atlas
{
/** The embedded typefaces the editor draws with. */
enum class Face
{
    interface,         ///< Geist, weights 0 (Regular) to 4 (ExtraBold): text in the dark and instrument skins
    onyx,              ///< Inter, weights 0 (Regular) to 3 (Bold): text in the onyx skin
    number,            ///< Roboto Condensed, weight 4 Bold, anything else Medium: numbers in the onyx skin
    handwriting,       ///< Sedgwick Ave
    handwritingDisplay ///< Sedgwick Ave Display
};

/** A typeface from the process-wide font cache, made from the embedded data on first use.
    Tabular typefaces give every digit the same advance so changing numbers do not jitter. */
juce::Typeface::Ptr typefaceFor (Face face, int weight, bool tabular = false);

/** A font of the given face at a pixel height. */
juce::Font faceFont (Face face, int weight, float height, bool tabular = false);

/** The font for all interface text. */
juce::Font uiFont (float size, int weight);

/** The font for numbers and values, with tabular figures. */
juce::Font valueFont (float size, int weight);

/** Small value texts grow to stay legible: sizes below 13 become max(size + 1, 11). */
float legibleValueSize (float size);
} // namespace atlas
