#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tundra::manual
{
/** A picture of the editor for the manual, drawn by the editor itself. */
struct Picture
{
    juce::String name;
    juce::Image image;
    float scale = 1.0f; ///< image pixels per CSS pixel
    juce::String alt;
    juce::String caption;
    juce::StringArray legend; ///< what each numbered badge on the picture marks, from 1
};

/** Every picture the manual shows, in a fixed order. */
std::vector<Picture> renderPictures();
} // namespace tundra::manual
