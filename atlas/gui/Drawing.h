#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace atlas
{
/** One line of text in the current font; too wide, it loses its extra kerning, then is squeezed
    to no less than 80 %, then (with useEllipsis) cut. */
void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
               juce::Justification justification, bool useEllipsis);

/** The font drawText uses for a text in a width: without extra kerning, then squeezed to no less than 80 %. */
juce::Font fitFontToWidth (juce::Font font, const juce::String& text, float width);

/** JUCE's fitted-text layout in the current font. */
void drawFittedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                     juce::Justification justification, int maxLines, float minimumHorizontalScale);

/** One line on a baseline, placed by the justification's horizontal part relative to x. */
void drawSingleLineText (juce::Graphics& g, const juce::String& text, float x, float baselineY,
                         juce::Justification justification = juce::Justification::left);

/** Captions in capitals, keeping units ("dB", "kHz", ...) and short abbreviations ("A/B") as written. */
juce::String displayCaps (const juce::String& text);

/** Strokes an icon drawn on a 24 x 24 grid, scaled uniformly into the centre of the area. */
void drawIcon (juce::Graphics& g, const juce::Path& icon, juce::Rectangle<float> area, juce::Colour colour,
               float strokeWidth);

/** The keyboard focus ring, 3 pixels outside the area. */
void drawFocusRing (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius);

/** The onyx controls' focus ring along a control's edge. */
void drawOnyxFocusRing (juce::Graphics& g, juce::Rectangle<int> bounds, float cornerRadius);
} // namespace atlas

namespace atlas
{
/** The instrument skin's key: a face on a darker base, sunk by 0.7 of the depth when fully pressed.
    Returns the face's area, where captions go. */
juce::Rectangle<float> drawKey (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float cornerRadius,
                                float depth, float pressed);
} // namespace atlas
