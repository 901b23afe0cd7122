#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace atlas
{
/** Whether a key carries no modifier but Shift, the only one the controls' keys use: keys with
    Ctrl, Alt or Command belong to the host. */
inline bool hasNoCommandModifier (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    return ! mods.isCtrlDown() && ! mods.isAltDown() && ! mods.isCommandDown();
}

/** Key steps of a slider-like control, in its normalised range. */
constexpr float smallKeyStep = 0.02f, fineKeyStep = 0.005f, bigKeyStep = 0.1f;

/** Shift+F10, the keyboard's right-click (JUCE passes no key for the menu key itself). */
inline bool isMenuKey (const juce::KeyPress& key)
{
    return key == juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0);
}

/** The normalised value a key asks a slider-like control for: the arrows a small step up or down
    (Shift a fine one), Page Up and Page Down a big step, Home and End the ends; none for other
    keys, and none with Ctrl, Alt or Command held: those belong to the host. The result may lie
    outside 0 ... 1: the control limits it. */
inline std::optional<float> keyedValue (const juce::KeyPress& key, float value)
{
    if (! hasNoCommandModifier (key))
        return std::nullopt;
    const auto step = key.getModifiers().isShiftDown() ? fineKeyStep : smallKeyStep;
    if (key.isKeyCode (juce::KeyPress::homeKey))
        return 0.0f;
    if (key.isKeyCode (juce::KeyPress::endKey))
        return 1.0f;
    if (key.isKeyCode (juce::KeyPress::pageUpKey))
        return value + bigKeyStep;
    if (key.isKeyCode (juce::KeyPress::pageDownKey))
        return value - bigKeyStep;
    if (key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::rightKey))
        return value + step;
    if (key.isKeyCode (juce::KeyPress::downKey) || key.isKeyCode (juce::KeyPress::leftKey))
        return value - step;
    return std::nullopt;
}
} // namespace atlas
