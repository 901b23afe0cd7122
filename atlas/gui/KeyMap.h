#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace atlas
{
/** The kinds of place a key acts on. */
enum class KeyTarget
{
    editor, ///< the editor's window, with or without a control focused
    knob,
    screenHandle, ///< a handle or cut line of a product's screen
    button,
    chip,
    bypassChip,
    choiceList, ///< a dropdown of choices, such as a style selector
    meter
};

/** What a key does where it lands. */
enum class KeyEffect
{
    enterControls, ///< Tab at the first control, Shift+Tab at the last
    returnToHost,  ///< the keyboard goes back to the host's window
    smallStepUp,
    smallStepDown,
    fineStepUp,
    fineStepDown,
    bigStepUp,
    bigStepDown,
    toMinimum,
    toMaximum,
    resetToDefault,
    typeValue,     ///< opens the typed-value field
    valueMenu,     ///< opens the value's menu (reset, type, copy, paste)
    press,         ///< a button's click, a chip's switch, a list opening, the meter's reset
    matchedBypass, ///< Bypass at equal loudness, as an Alt-click
    previousChoice,
    nextChoice,
    passToHost ///< not the editor's: the host's shortcuts keep working
};

/** One line of the keyboard's map: the keys as a reader types them, the key presses they stand
    for, where they act and what they do there. The controls' key handlers are the authority; the
    keyboard tests drive each listed key on each listed target and check the effect, so this map,
    which the user manual prints, cannot drift from them. */
struct KeyBinding
{
    juce::String keys;
    std::vector<juce::KeyPress> presses;
    std::vector<KeyTarget> targets;
    KeyEffect effect;
    juce::String action;
};

const std::vector<KeyBinding>& keyMap();

/** A target's name as the manual prints it ("Knob", "Output meter"). */
juce::String nameOf (KeyTarget target);
} // namespace atlas
