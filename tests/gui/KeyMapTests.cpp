// The keyboard map the manual prints, held to the handlers: every listed key is pressed on a
// control of every listed kind, through the window, and must do what the map says there.
#include "atlas/gui/FocusOrder.h"
#include "atlas/gui/KeyMap.h"
#include "tests/gui/support/OpenEditor.h"

namespace
{
using atlas::KeyEffect;
using atlas::KeyTarget;
using tundra::test::OpenEditor;

// Maps each listed kind to one live control in the open editor, then presses a key on it and
// judges the outcome by what changed: focus, parameter value, an open menu, a callback or the
// preset index. The processor and editor come from the OpenEditor base.
class KeyMap : public OpenEditor
{
protected:
    /** A control of the kind, and the parameter it sets (none for buttons, the meter and the window). */
    std::pair<juce::Component*, juce::RangedAudioParameter*> controlFor (KeyTarget target)
    {
        auto& state = processor.getValueTreeState();
        switch (target)
        {
            // The window has no single control to focus, so check() deals with this target before
            // it dereferences the control pointer.
            case KeyTarget::editor: return { nullptr, nullptr };
            // Knob and parameter share one id and must stay a pair: check() presses the first and
            // reads the result from the second.
            case KeyTarget::knob: return { editor->getPlates().findKnob ("size"), state.getParameter ("size") };
            case KeyTarget::screenHandle:
                return { &editor->getScreen().getItemControl (ember::EmberScreen::midHandle),
                         state.getParameter ("decay") };
            case KeyTarget::button: return { &editor->getHeader().getNextButton(), nullptr };
            case KeyTarget::chip: return { &editor->getEqualPowerChip(), state.getParameter ("levelMatch") };
            case KeyTarget::bypassChip: return { &editor->getBypassChip(), state.getParameter ("bypass") };
            case KeyTarget::choiceList:
                return { &editor->getPlates().getStyleDropdown(), state.getParameter ("style") };
            case KeyTarget::meter: return { &editor->getOutputStrip().getMeterAccess(), nullptr };
        }
        // A kind added to KeyTarget needs its own case above, because check() dereferences the
        // control for everything but the editor.
        return { nullptr, nullptr };
    }

    /** Puts a slider-like control at the middle of its travel, as its own keys and drags see it. */
    void setMiddle (KeyTarget target, juce::Component& control)
    {
        // The casts are to references, so a control of another type throws std::bad_cast instead
        // of being left at its old value. Stepping effects can therefore be listed for knobs and
        // screen handles, not for chips or lists.
        if (target == KeyTarget::knob)
            dynamic_cast<atlas::Knob&> (control).setValue (0.5f, false);
        else
            dynamic_cast<ember::EmberScreenItem&> (control).setValue (0.5f);
    }

    /** A dismissed menu leaves its window to a later message: gone before the next key. */
    static bool noMenuLeft()
    {
        // dismissAllActiveMenus() returns whether it found a menu to dismiss, so this condition
        // holds once a call finds none.
        return tundra::test::dispatchMessagesUntil ([] { return ! juce::PopupMenu::dismissAllActiveMenus(); });
    }

    static bool menuWasOpen()
    {
        // The opposite condition: it holds as soon as a call finds a menu, which also covers one
        // that opens in a later message. The same call dismisses it, and noMenuLeft() waits for it
        // to go before the next key.
        return tundra::test::dispatchMessagesUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); });
    }

    /** Presses the key where the map says it acts; the failure, or empty when it did what the map says. */
    juce::String check (const atlas::KeyBinding& binding, KeyTarget target, const juce::KeyPress& key)
    {
        if (! noMenuLeft())
            return "a menu from before never closed";
        const auto [control, parameter] = controlFor (target);
        // Used for normalised values from 0 to 1 and also for the plain choice indices further
        // down.
        const auto near = [] (float a, float b) { return std::abs (a - b) < 1.0e-4f; };
        // Turns a condition into the return form the test compares with: an empty string for
        // success, the description otherwise.
        const auto result = [] (bool ok, const juce::String& what) { return ok ? juce::String() : what; };

        if (target == KeyTarget::editor)
        {
            const auto reachable = atlas::OrderedFocusTraverser ([this] { return editor->focusOrder(); }).reachable();
            if (binding.effect == KeyEffect::enterControls)
            {
                // Entering can be seen only from outside, so nothing may hold the focus before the
                // key is pressed.
                juce::Component::unfocusAllComponents();
                const auto taken = press (key);
                // With Shift the walk enters at the last reachable control, without it at the
                // first. Both calls need a focus order that is not empty.
                const auto* expected = key.getModifiers().isShiftDown() ? reachable.back() : reachable.front();
                return result (taken && focused() == expected, "did not enter at " + expected->getTitle());
            }
            // Any other effect on the window is checked as giving the keyboard back, so a control
            // has to hold it first.
            if (! focusOn (*editor->getPlates().findKnob ("size")))
                return "the knob did not take the keyboard";
            const auto taken = press (key);
            // Either no component has the focus, or one outside the editor does. The key must also
            // be reported as used.
            return result (taken && (focused() == nullptr || ! editor->isParentOf (focused())), "kept the keyboard");
        }

        // Each key on a control the keyboard has just brought the focus to, as Tab does.
        juce::Component::unfocusAllComponents();
        if (! focusOn (*control))
            return "the control did not take the keyboard";

        // The init capture is needed because C++17 lambdas cannot capture a structured binding by
        // name. The button and the meter have no parameter, so paths for them must return without
        // calling this.
        const auto value = [p = parameter] { return p->getValue(); };
        switch (binding.effect)
        {
            case KeyEffect::smallStepUp:
            case KeyEffect::smallStepDown:
            case KeyEffect::fineStepUp:
            case KeyEffect::fineStepDown:
            case KeyEffect::bigStepUp:
            case KeyEffect::bigStepDown:
            case KeyEffect::toMinimum:
            case KeyEffect::toMaximum:
            case KeyEffect::resetToDefault:
            {
                // From the middle there is room for a step either way, and a jump to either end is
                // a visible change.
                setMiddle (target, *control);
                // Expected values are normalised. at() throws for a missing key, so an effect
                // added to the case labels above needs an entry here too.
                const std::map<KeyEffect, float> expected {
                    { KeyEffect::smallStepUp, 0.5f + atlas::smallKeyStep },
                    { KeyEffect::smallStepDown, 0.5f - atlas::smallKeyStep },
                    { KeyEffect::fineStepUp, 0.5f + atlas::fineKeyStep },
                    { KeyEffect::fineStepDown, 0.5f - atlas::fineKeyStep },
                    { KeyEffect::bigStepUp, 0.5f + atlas::bigKeyStep },
                    { KeyEffect::bigStepDown, 0.5f - atlas::bigKeyStep },
                    { KeyEffect::toMinimum, 0.0f },
                    { KeyEffect::toMaximum, 1.0f },
                    { KeyEffect::resetToDefault, parameter->getDefaultValue() },
                };
                const auto want = expected.at (binding.effect);
                const auto taken = press (key);
                return result (taken && near (value(), want),
                               "value " + juce::String (value()) + ", not " + juce::String (want));
            }
            case KeyEffect::typeValue:
            {
                press (key);
                juce::TextEditor* field = nullptr;
                for (auto* child : control->getChildren())
                    if (auto* text = dynamic_cast<juce::TextEditor*> (child); text != nullptr && text->isVisible())
                        field = text;
                // The focus is read before the entry is hidden, since hiding it takes the field
                // away.
                const auto open = field != nullptr && field->hasKeyboardFocus (false);
                dynamic_cast<atlas::Knob&> (*control).hideTextEntry();
                return result (open, "no typed-value field took the keyboard");
            }
            case KeyEffect::valueMenu: press (key); return result (menuWasOpen(), "no menu opened");
            case KeyEffect::press:
            {
                // What a press does depends on the kind: the list opens a menu, the meter resets
                // its peak, the button changes the preset, and whatever is left must switch its
                // parameter.
                if (target == KeyTarget::choiceList)
                {
                    press (key);
                    return result (menuWasOpen(), "the list did not open");
                }
                if (target == KeyTarget::meter)
                {
                    int resets = 0;
                    editor->getOutputStrip().onPeakReset = [&resets] { ++resets; };
                    press (key);
                    // The callback holds a reference to the local counter, so it is removed before
                    // that counter goes out of scope.
                    editor->getOutputStrip().onPeakReset = nullptr;
                    return result (resets == 1, "the peak was reset " + juce::String (resets) + " times");
                }
                if (target == KeyTarget::button)
                {
                    auto& presets = processor.getPresetManager();
                    const auto before = presets.getCurrentIndex();
                    press (key);
                    return result (presets.getCurrentIndex() != before, "the button did not act");
                }
                const auto before = value();
                press (key);
                return result (! near (value(), before), "the chip did not switch");
            }
            case KeyEffect::matchedBypass:
            {
                press (key);
                // Both conditions are read before the second press undoes them: the bypass
                // parameter is on and the processor is comparing.
                const auto matched = value() > 0.5f && processor.compareActive;
                press (key); // and back, for the next case
                return result (matched, "not bypassed at equal loudness");
            }
            case KeyEffect::previousChoice:
            case KeyEffect::nextChoice:
            {
                // Index 2 has a neighbour on each side, so next must give 3 and previous 1. The
                // parameter needs at least four choices.
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (2.0f));
                const auto taken = press (key);
                const auto want = binding.effect == KeyEffect::nextChoice ? 3.0f : 1.0f;
                return result (taken && near (parameter->convertFrom0to1 (value()), want),
                               "choice " + parameter->getCurrentValueAsText());
            }
            case KeyEffect::passToHost:
            {
                // Two things must hold: the value stays as it was, and the key is reported as not
                // used, so it can travel on.
                const auto before = value();
                const auto taken = press (key);
                return result (! taken && near (value(), before), "the control took it");
            }
            // These belong to the window and were answered above. Listed for a control, they fall
            // through to the failure below.
            case KeyEffect::enterControls:
            case KeyEffect::returnToHost: break;
        }
        // A non-empty result fails the test, so a new pairing in the map cannot pass without a
        // check of its own.
        return "no check for this effect on " + atlas::nameOf (target);
    }
};

TEST_F (KeyMap, EveryListedKeyDoesWhatTheMapSaysOnEveryListedControl)
{
    int checked = 0;
    for (const auto& binding : atlas::keyMap())
    {
        // An empty list would make the loops below run zero times and pass unnoticed.
        ASSERT_FALSE (binding.presses.empty()) << binding.keys;
        ASSERT_FALSE (binding.targets.empty()) << binding.keys;
        for (auto target : binding.targets)
            for (const auto& key : binding.presses)
            {
                // EXPECT rather than ASSERT lets the remaining combinations run after a failure,
                // and the message names the key and the control.
                EXPECT_EQ (check (binding, target, key), juce::String())
                    << binding.keys << " (" << key.getTextDescription() << ") on " << atlas::nameOf (target);
                ++checked;
            }
    }
    // Guards against a map that has shrunk so far that the loops prove little.
    EXPECT_GT (checked, 30);
}
} // namespace
