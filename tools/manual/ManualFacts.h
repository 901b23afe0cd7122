#pragma once

#include "atlas/gui/KeyMap.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tundra::manual
{
/** A parameter as hosts and the editor show it: its name and the texts of its lowest, default
    and highest values. */
struct ParameterFacts
{
    juce::String id, name, minimum, defaultValue, maximum;
};

/** One control the keyboard reaches, in the editor's reading order. */
struct ControlFacts
{
    juce::String group;     ///< "Header", "Decay screen", "Top plate" ...
    juce::String title;     ///< the name a screen reader says
    juce::String help;      ///< the footer's help line for it
    juce::String parameter; ///< the ID of the parameter it sets; empty for buttons and the meter
};

/** A help line that belongs to no control of the Tab order: the screen as a whole, the meter's
    strip, the footer's hint, the preset browser's keys. */
struct PlaceHelp
{
    juce::String place, help;
};

struct StyleFacts
{
    juce::String name, help;
};

struct PresetFacts
{
    juce::String name, category, description;
    juce::String settings; ///< what it sets, as the editor shows the values ("Hall, Size 70%, ...")
};

/** Everything the manual states about the product, read from the product itself. */
struct Facts
{
    juce::String version;
    std::vector<ParameterFacts> parameters;
    std::vector<ControlFacts> controls;
    std::vector<PlaceHelp> placeHelp;
    std::vector<StyleFacts> styles;
    std::vector<PresetFacts> presets;
    std::vector<atlas::KeyBinding> keys;

    const ParameterFacts* findParameter (const juce::String& id) const;
};

/** Opens the reverb and its editor off-screen and reads them. */
Facts gatherFacts();

/** Every text the built manual must hold exactly, each with where it comes from. */
std::vector<std::pair<juce::String, juce::String>> textsTheManualMustHold (const Facts& facts);
} // namespace tundra::manual
