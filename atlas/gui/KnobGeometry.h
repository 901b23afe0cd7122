#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

/** The dial's geometry, shared by every skin's knob painting. */
namespace atlas::knobGeometry
{
constexpr float sweep = juce::MathConstants<float>::pi * 0.75f; // 135 degrees either side of twelve o'clock

inline float angleFor (float normalised) { return normalised * 2.0f * sweep - sweep; }

inline juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
{
    return centre.getPointOnCircumference (radius, angle);
}

inline juce::Rectangle<float> circle (juce::Point<float> centre, float diameter)
{
    return juce::Rectangle<float> (diameter, diameter).withCentre (centre);
}

inline float snapToPixels (float v, float scale) { return std::round (v * scale) / scale; }
} // namespace atlas::knobGeometry
