#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tundra
{
/** One picture of the gallery: a set of controls in one skin, in their states. */
struct GallerySheet
{
    juce::String name;
    std::function<juce::Image (float scale)> render;
};

/** Every sheet, in a fixed order. */
std::vector<GallerySheet> gallerySheets();

/** Paints a component and its children into an image at the given pixel scale, with no window. */
juce::Image snapshot (juce::Component& component, float scale);
} // namespace tundra
