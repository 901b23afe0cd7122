/*
 * Holds the keyboard's map as data: one row for each group of keys, with the presses it stands
 * for, the places it works, its effect and a sentence for the reader. The step sizes in the
 * sentences are worked out from the constants of SliderKeys.h, so the text follows when a step
 * changes. nameOf() supplies the words for the places.
 */
#include "atlas/gui/KeyMap.h"

#include "atlas/gui/SliderKeys.h"

namespace atlas
{
namespace
{
using Key = juce::KeyPress;
constexpr auto shift = juce::ModifierKeys::shiftModifier;

// Takes a fraction of the travel. A step below 0.01 gets one decimal, so 0.005 reads "0.5 %" and
// 0.05 reads "5 %".
juce::String percentOfTravel (float step) { return juce::String (step * 100.0f, step < 0.01f ? 1 : 0) + " %"; }
} // namespace

// The rows are built on the first call and kept until the program ends, so a caller may hold on to
// the reference.
const std::vector<KeyBinding>& keyMap()
{
    using T = KeyTarget;
    using E = KeyEffect;
    const std::vector<T> sliders { T::knob, T::screenHandle };
    // A key means something only together with its target: Up raises a slider but picks the
    // previous choice in a list, and Return types a value on a knob but presses a button. A new
    // row must therefore not give a listed target a second effect for the same press. The presses
    // are matched to the wording by hand, and the last row lists three samples that stand for any
    // key with those modifiers.
    static const std::vector<KeyBinding> map {
        { "Tab / Shift+Tab",
          { Key (Key::tabKey), Key (Key::tabKey, shift, 0) },
          { T::editor },
          E::enterControls,
          "With no control focused, enters at the first or the last control; then walks every control in reading "
          "order" },
        { "Escape",
          { Key (Key::escapeKey) },
          { T::editor },
          E::returnToHost,
          "Hands the keyboard back to the host (with nothing open)" },
        { "Up / Right",
          { Key (Key::upKey), Key (Key::rightKey) },
          sliders,
          E::smallStepUp,
          "Up by " + percentOfTravel (smallKeyStep) + " of the travel" },
        { "Down / Left",
          { Key (Key::downKey), Key (Key::leftKey) },
          sliders,
          E::smallStepDown,
          "Down by " + percentOfTravel (smallKeyStep) + " of the travel" },
        { "Shift+Up / Shift+Right",
          { Key (Key::upKey, shift, 0), Key (Key::rightKey, shift, 0) },
          sliders,
          E::fineStepUp,
          "Up by " + percentOfTravel (fineKeyStep) + " of the travel (fine)" },
        { "Shift+Down / Shift+Left",
          { Key (Key::downKey, shift, 0), Key (Key::leftKey, shift, 0) },
          sliders,
          E::fineStepDown,
          "Down by " + percentOfTravel (fineKeyStep) + " of the travel (fine)" },
        { "Page Up",
          { Key (Key::pageUpKey) },
          sliders,
          E::bigStepUp,
          "Up by " + percentOfTravel (bigKeyStep) + " of the travel" },
        { "Page Down",
          { Key (Key::pageDownKey) },
          sliders,
          E::bigStepDown,
          "Down by " + percentOfTravel (bigKeyStep) + " of the travel" },
        { "Home", { Key (Key::homeKey) }, sliders, E::toMinimum, "To the lowest value" },
        { "End", { Key (Key::endKey) }, sliders, E::toMaximum, "To the highest value" },
        { "Delete / Backspace",
          { Key (Key::deleteKey), Key (Key::backspaceKey) },
          sliders,
          E::resetToDefault,
          "Back to the default" },
        { "Return",
          { Key (Key::returnKey) },
          { T::knob },
          E::typeValue,
          "Opens a field to type a value (Return sets it, Escape cancels)" },
        { "Shift+F10",
          { Key (Key::F10Key, shift, 0) },
          { T::knob },
          E::valueMenu,
          "Opens the knob's menu: reset, type, copy and paste a value" },
        { "Return / Space",
          { Key (Key::returnKey), Key (Key::spaceKey) },
          { T::button, T::chip, T::choiceList, T::meter },
          E::press,
          "Presses a button, switches a chip, opens the list, resets the meter's peak and clip lamps; once per press, "
          "however long the key is held" },
        { "Shift+Return",
          { Key (Key::returnKey, shift, 0) },
          { T::bypassChip },
          E::matchedBypass,
          "Bypass at equal loudness, for a fair comparison (as an Alt-click)" },
        { "Up / Left",
          { Key (Key::upKey), Key (Key::leftKey) },
          { T::choiceList },
          E::previousChoice,
          "The previous choice" },
        { "Down / Right",
          { Key (Key::downKey), Key (Key::rightKey) },
          { T::choiceList },
          E::nextChoice,
          "The next choice" },
        { "Ctrl, Alt or Command with any key",
          { Key (Key::upKey, juce::ModifierKeys::ctrlModifier, 0),
            Key (Key::returnKey, juce::ModifierKeys::altModifier, 0), Key ('z', juce::ModifierKeys::ctrlModifier, 0) },
          { T::knob, T::screenHandle, T::chip, T::choiceList },
          E::passToHost,
          "Left to the host, for its own shortcuts" },
    };
    return map;
}

juce::String nameOf (KeyTarget target)
{
    // Without a default case, a compiler that checks switches over enums can point out a new
    // target that has no name.
    switch (target)
    {
        case KeyTarget::editor: return "Anywhere in the editor";
        case KeyTarget::knob: return "Knob";
        case KeyTarget::screenHandle: return "Screen handle or cut line";
        case KeyTarget::button: return "Button";
        case KeyTarget::chip: return "Chip";
        case KeyTarget::bypassChip: return "Bypass";
        case KeyTarget::choiceList: return "Style list";
        case KeyTarget::meter: return "Output meter";
    }
    // Reached only by a value outside the enum.
    return {};
}
} // namespace atlas
