// Where the keyboard goes as the user comes and goes: in by a click on the background or by Tab,
// back to the host by Escape, and never to nothing when a text entry or prompt closes or the
// control that has it is disabled.
#include "ember/plugin/ParameterLayout.h"
#include "tests/gui/support/OpenEditor.h"

namespace
{
using Key = juce::KeyPress;
using Mods = juce::ModifierKeys;

class EditorFocus : public tundra::test::OpenEditor
{
protected:
    atlas::Knob& knob (const juce::String& id) { return *editor->getPlates().findKnob (id); }

    /** The first control after `from` in the Tab order that the keyboard can reach now. */
    juce::Component* nextReachableAfter (juce::Component& from)
    {
        const auto order = editor->focusOrder();
        for (auto it = std::find (order.begin(), order.end(), &from); it != order.end(); ++it)
            if (*it != &from && (*it)->isEnabled() && (*it)->isShowing())
                return *it;
        return nullptr;
    }
};

TEST_F (EditorFocus, AClickOnTheBackgroundBringsTheKeyboardInAndTabEntersTheControls)
{
    auto& header = editor->getHeader();
    juce::Component::unfocusAllComponents();
    clickAt (header, header.getTitleArea().getCentre());
    EXPECT_EQ (focused(), editor.get()) << "the background click brought the keyboard in";
    EXPECT_TRUE (press (Key::tabKey));
    EXPECT_EQ (focused(), &header.getPresetField());

    // With a control focused already, the background leaves it there.
    clickAt (header, header.getTitleArea().getCentre());
    EXPECT_EQ (focused(), &header.getPresetField());

    juce::Component::unfocusAllComponents();
    clickAt (header, header.getTitleArea().getCentre());
    EXPECT_TRUE (press (Key::tabKey, Mods::shiftModifier));
    EXPECT_EQ (focused(), &editor->getBypassChip()) << "Shift+Tab enters at the end";
}

TEST_F (EditorFocus, EscapeHandsTheKeyboardBackOnlyWithNothingOpen)
{
    auto& size = knob (ember::ids::size);
    ASSERT_TRUE (focusOn (size));
    EXPECT_TRUE (press (Key::returnKey));
    ASSERT_NE (size.textEntry, nullptr);
    EXPECT_TRUE (press (Key::escapeKey));
    ASSERT_TRUE (tundra::test::dispatchMessagesUntil ([&] { return size.textEntry == nullptr; }));
    EXPECT_EQ (focused(), &size) << "the first Escape closes the text entry only";

    EXPECT_TRUE (press (Key::escapeKey));
    EXPECT_EQ (focused(), nullptr) << "the second hands the keyboard back";
    EXPECT_TRUE (press (Key::tabKey));
    EXPECT_EQ (focused(), &editor->getHeader().getPresetField()) << "and Tab brings it in again";
}

/** Return or Escape in a knob's text entry gives the keyboard back where it came from: to the
    knob when the keyboard opened it, to the host when a double-click did. */
TEST_F (EditorFocus, AClosingTextEntryGivesTheKeyboardBackWhereItCameFrom)
{
    struct Case
    {
        const char* name;
        bool openedByKeyboard;
        int closingKey;
    };
    const Case cases[] { { "keyboard, Return", true, Key::returnKey },
                         { "keyboard, Escape", true, Key::escapeKey },
                         { "double-click, Return", false, Key::returnKey },
                         { "double-click, Escape", false, Key::escapeKey } };
    auto& predelay = knob (ember::ids::predelay);
    for (const auto& c : cases)
    {
        juce::Component::unfocusAllComponents();
        if (c.openedByKeyboard)
        {
            ASSERT_TRUE (focusOn (predelay)) << c.name;
            press (Key::returnKey);
        }
        else
        {
            predelay.showTextEntry(); // what a double-click does
        }
        ASSERT_NE (predelay.textEntry, nullptr) << c.name;
        EXPECT_EQ (focused(), predelay.textEntry.get()) << c.name << ": the entry takes the keys while open";
        press (c.closingKey);
        ASSERT_TRUE (tundra::test::dispatchMessagesUntil ([&] { return predelay.textEntry == nullptr; })) << c.name;
        EXPECT_EQ (focused(), c.openedByKeyboard ? &predelay : nullptr) << c.name;
    }
}

TEST_F (EditorFocus, APromptGivesTheKeyboardBackToTheHeader)
{
    auto& header = editor->getHeader();
    auto& save = header.getSaveButton();
    ASSERT_TRUE (focusOn (save));
    press (Key::returnKey);
    ASSERT_NE (header.getPrompt(), nullptr);
    EXPECT_TRUE (header.getPrompt()->isParentOf (focused())) << "the prompt's field has the keys";
    press (Key::escapeKey);
    ASSERT_TRUE (tundra::test::dispatchMessagesUntil ([&] { return header.getPrompt() == nullptr; }));
    EXPECT_EQ (focused(), &save);

    // Opened by a click, the prompt gives the keyboard back to the host.
    juce::Component::unfocusAllComponents();
    click (save);
    ASSERT_NE (header.getPrompt(), nullptr);
    press (Key::escapeKey);
    ASSERT_TRUE (tundra::test::dispatchMessagesUntil ([&] { return header.getPrompt() == nullptr; }));
    EXPECT_EQ (focused(), nullptr);
}

/** Freeze, engaged by automation, disables Decay and the decay handles: whichever had the
    keyboard hands it to the next control that can take it. */
TEST_F (EditorFocus, ADisabledControlHandsTheKeyboardToTheNextOne)
{
    auto* freeze = processor.getValueTreeState().getParameter (ember::ids::freeze);
    auto& screen = editor->getScreen();
    juce::Component* const controls[] { &knob (ember::ids::decay),
                                        &screen.getItemControl (ember::EmberScreen::midHandle),
                                        &screen.getItemControl (ember::EmberScreen::lowHandle) };
    // The screen takes the parameters on a display frame, which a display may not send (Wine):
    // asked directly too, as a frame would.
    const auto enabledBecomes = [&] (juce::Component* control, bool enabled)
    {
        return tundra::test::dispatchMessagesUntil (
            [&]
            {
                screen.refresh();
                return control->isEnabled() == enabled;
            });
    };
    for (auto* control : controls)
    {
        freeze->setValueNotifyingHost (0.0f);
        ASSERT_TRUE (enabledBecomes (control, true)) << control->getTitle();
        ASSERT_TRUE (focusOn (*control)) << control->getTitle();
        freeze->setValueNotifyingHost (1.0f);
        ASSERT_TRUE (enabledBecomes (control, false)) << control->getTitle();
        auto* expected = nextReachableAfter (*control);
        ASSERT_NE (expected, nullptr);
        EXPECT_EQ (focused(), expected) << control->getTitle() << " handed the keyboard to "
                                        << (focused() != nullptr ? focused()->getTitle() : "nothing");
    }
    freeze->setValueNotifyingHost (0.0f);
}

/** Keys the editor gives no meaning pass on to the host; the routes for what the mouse does with
    a modifier or the right button work from the keyboard. */
TEST_F (EditorFocus, ModifiedKeysPassOnAndTheMouseOnlyActionsHaveKeys)
{
    auto& decay = knob (ember::ids::decay);
    ASSERT_TRUE (focusOn (decay));
    const auto before = plain (ember::ids::decay);
    for (const auto& key : { Key (Key::upKey, Mods::ctrlModifier, 0), Key (Key::downKey, Mods::altModifier, 0),
                             Key (Key::deleteKey, Mods::ctrlModifier, 0), Key (Key::returnKey, Mods::altModifier, 0),
                             Key (Key::spaceKey) })
        EXPECT_FALSE (press (key)) << key.getTextDescription();
    EXPECT_EQ (plain (ember::ids::decay), before);
    EXPECT_EQ (decay.textEntry, nullptr);

    EXPECT_TRUE (press (Key (Key::F10Key, Mods::shiftModifier, 0)));
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1) << "the knob's menu is open";
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (tundra::test::dispatchMessagesUntil (
        [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }));

    ASSERT_TRUE (focusOn (editor->getBypassChip()));
    EXPECT_TRUE (press (Key (Key::returnKey, Mods::shiftModifier, 0)));
    EXPECT_TRUE (processor.compareActive) << "Shift+Return is the matched bypass, as Alt-click";
    EXPECT_EQ (plain ("bypass"), 1.0f);

    auto& strip = editor->getOutputStrip();
    int resets = 0;
    strip.onPeakReset = [&] { ++resets; };
    ASSERT_TRUE (focusOn (strip.getMeterAccess()));
    EXPECT_TRUE (press (Key::returnKey));
    EXPECT_EQ (resets, 1) << "Return on the meter resets its peak";
}
} // namespace
