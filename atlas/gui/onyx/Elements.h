#pragma once

#include "atlas/gui/onyx/Finish.h"

namespace atlas::onyx
{
/** A recessed glass well for values. */
void drawGlassBox (juce::Graphics& g, juce::Rectangle<float> area, Finish finish);

/** Capitals engraved into the panel, centred on centreX; fitted to maxWidth when it is positive. */
void drawEngravedLabel (juce::Graphics& g, const juce::String& text, float centreX, float baselineY, float size,
                        float alpha, float maxWidth);

/** The number and unit fonts of a value drawn at the given size. */
struct ValueFonts
{
    juce::Font number, unit;
};
ValueFonts valueFontsFor (float size);

/** The fonts of a value fitted to a width: first without extra kerning, then squeezed to no less
    than 78 %; also gives the resulting width. */
ValueFonts fitValueFonts (const juce::String& number, const juce::String& unit, float size, float maxWidth,
                          float& width);

/** A number with its small unit, tightened and then squeezed (never below 78 %) to fit the area. */
void drawValueAndUnit (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& number, float size,
                       const juce::String& unit, float alpha, bool leftAligned, juce::Colour colour);

/** The colours of a lamp: its glow (transparent for none) and its body, lit from the top left. */
struct LampColours
{
    juce::Colour glow, centre, middle, rim;
};

/** A lamp of the given colours in its bezel. */
void drawLamp (juce::Graphics& g, juce::Point<float> centre, float radius, const LampColours& colours);

/** A white lamp in its bezel, lit or dark. */
void drawSocket (juce::Graphics& g, juce::Point<float> centre, bool lit, float radius);
} // namespace atlas::onyx
