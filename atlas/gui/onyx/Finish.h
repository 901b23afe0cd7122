#pragma once

#include "atlas/gui/PanelFinish.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace atlas::onyx
{
using atlas::Finish;

/** A finish's fixed colours. */
struct FinishColours
{
    juce::Colour texture[3];  ///< the face texture's three ground colours
    juce::Colour light;       ///< highlights, lit bevels, glints
    juce::Colour secondLight; ///< some glints
    juce::Colour body[4];     ///< body gradient at 0, 0.22, 0.7 and 1
    juce::Colour screw[3];    ///< screw head centre, at 0.45, rim
    juce::Colour wellTop, wellBottom;
};

const FinishColours& coloursOf (Finish finish);

/** The finish stored in a product's tree ("onyxFinish", true for purple); purple when absent. */
Finish finishOf (const juce::ValueTree& tree);

/** Adds the "Colour" sub-menu that stores the finish in the tree (without undo), then calls onChanged. */
void addFinishMenu (juce::PopupMenu& menu, juce::ValueTree tree, std::function<void()> onChanged);
} // namespace atlas::onyx
