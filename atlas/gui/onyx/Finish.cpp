/*
 * Holds the two fixed colour sets and ties the choice between them to a property in a value tree.
 * The menu writes the property, finishOf reads it back, and coloursOf turns the result into a set
 * that drawing code can keep by reference.
 */
#include "atlas/gui/onyx/Finish.h"

namespace atlas::onyx
{
namespace
{
using C = juce::Colour;

const FinishColours blackColours {
    { C (24, 24, 27), C (10, 10, 12), C (17, 17, 20) },
    C (232, 234, 240),
    C (214, 216, 222),
    { C (0xffcbcbd0), C (0xff4d4d52), C (0xff1b1b1e), C (0xff070709) },
    { C (0xff8c8c92), C (0xff36363c), C (0xff0c0c0e) },
    C (0xff070709),
    C (0xff141416),
};

const FinishColours purpleColours {
    { C (32, 25, 64), C (18, 14, 38), C (25, 19, 52) },
    C (222, 210, 255),
    C (170, 195, 255),
    { C (0xffc4b8f2), C (0xff4b3f86), C (0xff1a1533), C (0xff07060d) },
    { C (0xff8d84b3), C (0xff3a3360), C (0xff0d0b18) },
    C (0xff07060f),
    C (0xff141127),
};

const juce::Identifier finishProperty { "onyxFinish" };
} // namespace

const FinishColours& coloursOf (Finish finish) { return finish == Finish::purple ? purpleColours : blackColours; }

Finish finishOf (const juce::ValueTree& tree)
{
    // A missing property falls back to true, which converts to 1. The text "1", as a tree restored
    // from XML holds it, converts to 1 as well; other numbers give black.
    return static_cast<int> (tree.getProperty (finishProperty, true)) == 1 ? Finish::purple : Finish::black;
}

void addFinishMenu (juce::PopupMenu& menu, juce::ValueTree tree, std::function<void()> onChanged)
{
    const auto current = finishOf (tree);
    juce::PopupMenu colours;
    const auto choose = [tree, onChanged] (bool purple)
    {
        // A ValueTree is a handle to shared data, so this copy writes to the caller's tree. The
        // copy is needed because the captured handle is const inside the lambda.
        juce::ValueTree (tree).setProperty (finishProperty, purple, nullptr);
        if (onChanged)
            onChanged();
    };
    colours.addItem ("Purple", true, current == Finish::purple, [choose] { choose (true); });
    colours.addItem ("Black", true, current == Finish::black, [choose] { choose (false); });
    menu.addSubMenu ("Colour", colours);
}
} // namespace atlas::onyx
