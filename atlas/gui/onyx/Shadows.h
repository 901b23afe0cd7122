#pragma once

#include <juce_graphics/juce_graphics.h>

namespace atlas::onyx
{
/** Blurs a single-channel image in place, as far as a drop shadow of the given radius spreads. */
void blurShadowMask (juce::Image& mask, float radius);

/** Paints a soft drop shadow of a path directly, without caching. */
void drawSoftShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float radius,
                     juce::Point<float> offset);

/** A drop shadow of the path, rendered once per key (name, size, sub-pixel position, colour,
    radius, offset) and then drawn from the process-wide cache. */
void drawShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius, juce::Point<int> offset,
                 const juce::String& name);

/** Number of shadows in the cache (it is emptied when it passes 256). */
size_t cachedShadowCount();
} // namespace atlas::onyx
