#pragma once

#include "atlas/gui/Skin.h"

#include <juce_graphics/juce_graphics.h>

namespace atlas
{
/** A product's four accent colours. */
struct Accent
{
    juce::Colour primary, secondary, tertiary, quaternary;
};

/** The colours every painting routine reads: the current skin's role colours, its accent and skin. */
struct Palette
{
    juce::Colour bgDeep, bgWindow, bgPanel, bgWidget, bgRaised, bgButton, bgHover;
    juce::Colour line, lineStrong, wash, washStrong;
    juce::Colour text, textDim, textFaint, textOff;
    juce::Colour danger, warning, good, backdrop, bright;
    bool dark = true;
    Accent accent;
    Skin skin = Skin::dark;
};

/** The process-wide palette; it starts with the dark skin's colours until an editor applies its skin. */
Palette& palette();

/** Fills the palette with the skin's colours and the accent (onyx always brings its own). */
void applySkin (Skin skin, Accent accent);

/** The accent controls light up with: the instrument skin prefers the tertiary colour. */
juce::Colour activeAccent();

/** The instrument skin's accent when the accent has no tertiary colour: primary, a little muted. */
juce::Colour mutedAccent (const Accent& accent);

/** The background of a highlighted menu item. */
juce::Colour menuHighlight();

/** A menu tick's gradient from the primary to the secondary accent. */
juce::ColourGradient tickGradient (juce::Point<float> from, juce::Point<float> to);
} // namespace atlas
