#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace atlas
{
/** A preset shipped inside the product: values are plain, listed by parameter ID. */
struct FactoryPreset
{
    juce::String name;
    juce::String category;
    std::vector<std::pair<juce::String, float>> values;
    juce::String description;
};
} // namespace atlas
