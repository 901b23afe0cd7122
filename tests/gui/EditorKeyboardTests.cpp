// The reverb's editor driven by the keyboard alone, in a window: keys go in through the window's
// peer, so focus, Tab and the keys travel the real component tree.
#include "atlas/gui/IconButton.h"
#include "atlas/gui/shell/PresetBrowser.h"
#include "ember/plugin/ParameterLayout.h"
#include "tests/gui/support/OpenEditor.h"

#include <functional>

namespace
{
using Key = juce::KeyPress;
using Mods = juce::ModifierKeys;
using tundra::test::OpenEditor;

// Adds a walk by Tab to the open editor. The tests put the focus somewhere, send keys with
// press(), and read the result from the focus, the parameters or the processor; press() returns
// whether the editor took the key.
class EditorKeyboard : public OpenEditor
{
protected:
    /** The titles Tab reaches from the window itself, until it comes round to the first again. */
    juce::StringArray tabWalk (bool backwards)
    {
        juce::StringArray titles;
        const Mods mods = backwards ? Mods::shiftModifier : 0;
        press (Key::tabKey, mods);
        auto* first = focused();
        // Ends when the focus is back at the first control, before that one is added again: three
        // controls A, B and C give "A, B, C". Should Tab circle without ever returning to the
        // first, the limit of 80 stops it, and if Tab reaches nothing the list stays empty.
        for (int i = 0; i < 80 && focused() != nullptr; ++i)
        {
            titles.add (focused()->getTitle());
            press (Key::tabKey, mods);
            if (focused() == first)
                break;
        }
        return titles;
    }
};

TEST_F (EditorKeyboard, TabWalksEveryControlInReadingOrderAndComesRound)
{
    // The 36 stops in order, as titles: the header, the decay screen, the plates, the output and
    // the footer chips. A control added to the editor or moved within it has to be entered here at
    // its place.
    const juce::StringArray expected {
        "Preset",
        "Previous preset",
        "Next preset",
        "Save",
        "Undo",
        "Redo",
        "A",
        "B",
        "Copy A to B (or B to A)",
        "Settings",
        "Low Decay handle (L)",
        "Decay handle (M)",
        "High Decay handle (H)",
        "Low Cut line",
        "High Cut line",
        "Style",
        "Freeze",
        "Decay",
        "Size",
        "Predelay",
        "Early",
        "Diffusion",
        "Mod",
        "Low Decay",
        "High Decay",
        "Low Cut",
        "High Cut",
        "Width",
        "Ducking",
        "Mix",
        "Output meter",
        "Output",
        "Equal Power",
        "Match",
        "Delta",
        "Bypass", // Ext SC waits for Ducking
    };
    EXPECT_EQ (tabWalk (false).joinIntoString (", "), expected.joinIntoString (", "));

    // The forward walk ends with the focus on the preset field again. It must be dropped so that
    // the backward walk also starts from the window, where Shift+Tab enters at the last control.
    editor->getHeader().getPresetField().giveAwayKeyboardFocus();
    juce::Component::unfocusAllComponents();
    juce::StringArray reversed;
    // The decrement sits in the condition, so i runs from 35 down to 0 and the list starts with
    // "Bypass" and ends with "Preset".
    for (int i = expected.size(); --i >= 0;)
        reversed.add (expected[i]);
    EXPECT_EQ (tabWalk (true).joinIntoString (", "), reversed.joinIntoString (", "));
}

/** A click works the control but leaves the keys to the host: Space (its transport), Return
    and numpad Enter, the arrows and Delete all pass on, and no parameter moves. */
TEST_F (EditorKeyboard, AClickLeavesTheKeysToTheHost)
{
    auto& plates = editor->getPlates();
    auto& header = editor->getHeader();
    const std::pair<const char*, juce::Component*> controls[] { { "a knob", plates.findKnob (ember::ids::decay) },
                                                                { "a chip", &editor->getBypassChip() },
                                                                { "a header chip", &header.getChipB() } };
    const juce::KeyPress keys[] { Key (Key::spaceKey), Key (Key::returnKey), Key (Key::upKey),
                                  Key (Key::rightKey), Key (Key::deleteKey), Key (Key::backspaceKey),
                                  Key (Key::homeKey),  Key (Key::pageUpKey) };
    for (const auto& [name, control] : controls)
    {
        ASSERT_NE (control, nullptr) << name;
        // Clears the focus that an earlier step may have left, so that any focus found after the
        // click was taken by the click.
        juce::Component::unfocusAllComponents();
        click (*control);
        EXPECT_EQ (focused(), nullptr) << name << " took the keyboard on a click";
        // Read after the click, not before it, because the click itself may change things: it
        // toggles the bypass chip, for one. Only what the keys do from here on counts.
        const auto steps = undoSteps();
        const auto decay = plain (ember::ids::decay), bypass = plain ("bypass");
        for (const auto& key : keys)
            EXPECT_FALSE (press (key)) << name << ": " << key.getTextDescription() << " was kept from the host";
        // The undo count watches more widely than the two parameters below, which are the ones the
        // clicked knob and chip would move.
        EXPECT_EQ (undoSteps(), steps) << name;
        EXPECT_EQ (plain (ember::ids::decay), decay) << name;
        EXPECT_EQ (plain ("bypass"), bypass) << name;
    }
}

TEST_F (EditorKeyboard, ReachedByTheKeyboardSpaceAndReturnPress)
{
    auto& bypass = editor->getBypassChip();
    ASSERT_TRUE (focusOn (bypass));
    // Steps off the chip and back on, so that the focus arrives by a real Tab press and not just
    // by the call above.
    press (Key::tabKey, Mods::shiftModifier);
    press (Key::tabKey);
    ASSERT_EQ (focused(), &bypass);
    // Space switches the bypass on and Return switches it off again, so each key is shown to act
    // by itself.
    EXPECT_TRUE (press (Key::spaceKey));
    EXPECT_EQ (plain ("bypass"), 1.0f);
    EXPECT_TRUE (press (Key::returnKey));
    EXPECT_EQ (plain ("bypass"), 0.0f);
}

TEST_F (EditorKeyboard, EveryKindOfControlAnswersItsKeys)
{
    auto& header = editor->getHeader();
    auto& plates = editor->getPlates();
    auto& presets = processor.getPresetManager();
    auto& state = processor.getValueTreeState();

    // One key on one control: before() prepares or notes the starting state, and happened() judges
    // the result. The control is a function so that it is looked up when its case runs.
    struct Case
    {
        const char* name;
        std::function<juce::Component&()> control;
        Key key;
        std::function<void()> before;
        std::function<bool()> happened;
    };
    const auto none = [] {};
    // Shared by the cases: before() writes the starting value or preset index and happened() reads
    // it. One of each is enough since a case is finished before the next begins.
    float start = 0.0f;
    int index = 0;
    // The id is copied into the returned function, which is called long after this one has
    // returned; start and the rest are locals of the test and are held by reference.
    const auto remember = [&] (const char* id) { return [&, id] { start = plain (id); }; };
    const auto knob = [&] (const char* id)
    {
        return [&plates, id]() -> juce::Component& { return *plates.findKnob (id); };
    };
    // Strictly more or less than the starting value, so a key that is taken but moves nothing
    // fails.
    const auto moved = [&] (const char* id, int direction)
    { return [&, id, direction] { return direction > 0 ? plain (id) > start : plain (id) < start; }; };
    const auto at = [&] (const char* id, float value) { return [&, id, value] { return plain (id) == value; }; };
    const auto range = [&] (const char* id) { return state.getParameter (id)->getNormalisableRange(); };

    // The order matters, since the cases build on each other. Space engages Freeze and Return
    // releases it, bypass goes on and then off, redo needs the undo before it, and A can only
    // become active again after B.
    const Case cases[] {
        { "knob up", knob ("decay"), Key (Key::upKey), remember ("decay"), moved ("decay", +1) },
        { "knob right", knob ("size"), Key (Key::rightKey), remember ("size"), moved ("size", +1) },
        { "knob down", knob ("mix"), Key (Key::downKey), remember ("mix"), moved ("mix", -1) },
        { "knob page up", knob ("width"), Key (Key::pageUpKey), remember ("width"), moved ("width", +1) },
        { "knob page down", knob ("width"), Key (Key::pageDownKey), remember ("width"), moved ("width", -1) },
        { "knob home", knob ("predelay"), Key (Key::homeKey), none, at ("predelay", range ("predelay").start) },
        { "knob end", knob ("modulation"), Key (Key::endKey), none, at ("modulation", range ("modulation").end) },
        { "knob delete", knob ("decay"), Key (Key::deleteKey), none,
          [&]
          {
              // The default is stored normalised, from 0 to 1, and has to be converted to the
              // parameter's own units before it can be compared with plain().
              return plain ("decay")
                     == state.getParameter ("decay")->convertFrom0to1 (state.getParameter ("decay")->getDefaultValue());
          } },
        { "output knob up", [&]() -> juce::Component& { return editor->getOutputKnob(); }, Key (Key::upKey),
          remember ("output"), moved ("output", +1) },
        { "style down", [&]() -> juce::Component& { return plates.getStyleDropdown(); }, Key (Key::downKey),
          remember ("style"), moved ("style", +1) },
        { "freeze space", [&]() -> juce::Component& { return plates.getFreezeKey(); }, Key (Key::spaceKey), none,
          at ("freeze", 1.0f) },
        { "freeze return", [&]() -> juce::Component& { return plates.getFreezeKey(); }, Key (Key::returnKey), none,
          at ("freeze", 0.0f) },
        { "equal power space", [&]() -> juce::Component& { return editor->getEqualPowerChip(); }, Key (Key::spaceKey),
          remember ("levelMatch"), [&] { return plain ("levelMatch") != start; } },
        { "bypass return", [&]() -> juce::Component& { return editor->getBypassChip(); }, Key (Key::returnKey), none,
          at ("bypass", 1.0f) },
        { "bypass space", [&]() -> juce::Component& { return editor->getBypassChip(); }, Key (Key::spaceKey), none,
          at ("bypass", 0.0f) },
        { "delta", [&]() -> juce::Component& { return editor->getDeltaChip(); }, Key (Key::returnKey), none,
          [&] { return processor.deltaEnabled.load(); } },
        { "match", [&]() -> juce::Component& { return editor->getMatchChip(); }, Key (Key::spaceKey), none,
          [&] { return processor.matchEnabled.load(); } },
        { "next preset", [&]() -> juce::Component& { return header.getNextButton(); }, Key (Key::returnKey),
          [&] { index = presets.getCurrentIndex(); }, [&] { return presets.getCurrentIndex() != index; } },
        { "previous preset", [&]() -> juce::Component& { return header.getPreviousButton(); }, Key (Key::spaceKey),
          [&] { index = presets.getCurrentIndex(); }, [&] { return presets.getCurrentIndex() != index; } },
        { "undo", [&]() -> juce::Component& { return header.getUndoButton(); }, Key (Key::returnKey),
          [&]
          {
              // Gives Undo something to take back. The gesture around the change marks it as one
              // action. Undo must then return Size to the value noted first, and the redo case,
              // which notes that same value, must see it leave again.
              auto* p = state.getParameter ("size");
              start = plain ("size");
              p->beginChangeGesture();
              p->setValueNotifyingHost (0.9f);
              p->endChangeGesture();
          },
          [&] { return plain ("size") == start; } },
        { "redo", [&]() -> juce::Component& { return header.getRedoButton(); }, Key (Key::returnKey), remember ("size"),
          [&] { return plain ("size") != start; } },
        { "B", [&]() -> juce::Component& { return header.getChipB(); }, Key (Key::returnKey), none,
          [&] { return processor.getABCompare().getActive() == 1; } },
        { "A", [&]() -> juce::Component& { return header.getChipA(); }, Key (Key::spaceKey), none,
          [&] { return processor.getABCompare().getActive() == 0; } },
        { "preset field", [&]() -> juce::Component& { return header.getPresetField(); }, Key (Key::returnKey), none,
          [&] { return header.getBrowser() != nullptr; } },
    };

    for (const auto& c : cases)
    {
        // The focus comes first, then the preparation, then the wait, then the key. Reaching the
        // control before anything is prepared means an undo button is focused while it may not be
        // clickable yet.
        ASSERT_TRUE (focusOn (c.control())) << c.name;
        c.before();
        // The header hears of undo by message: a button acts once it is clickable.
        auto* button = dynamic_cast<atlas::IconButton*> (&c.control());
        // Only an icon button has to be waited for. With another kind of control the cast gives
        // null and the wait is over at once.
        ASSERT_TRUE (tundra::test::dispatchMessagesUntil ([&] { return button == nullptr || button->clickable; }))
            << c.name;
        EXPECT_TRUE (press (c.key)) << c.name << ": the key is taken";
        EXPECT_TRUE (c.happened()) << c.name;
        // Called after each case, though it is the preset field that opens the browser; an open
        // panel would keep the keyboard from whatever is tested next.
        header.closePresetBrowser();
    }
}

TEST_F (EditorKeyboard, TheSettingsMenuOpensFromTheKeyboardAndEscapeClosesIt)
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    ASSERT_TRUE (focusOn (editor->getHeader().getSettingsButton()));
    EXPECT_TRUE (press (Key::returnKey));
    // Checked at once: a menu closes by itself when its program is not in front (Wine, for a while).
    ASSERT_EQ (modal.getNumModalComponents(), 1) << "the menu is open";
    EXPECT_TRUE (press (Key::escapeKey)); // the open menu takes the keys
    // Read without dispatching messages first, so the menu must be gone by the time the key press
    // returns.
    EXPECT_EQ (modal.getNumModalComponents(), 0);
}

TEST_F (EditorKeyboard, TheBrowserKeepsTheKeyboardWhileOpenAndGivesItBack)
{
    auto& header = editor->getHeader();
    auto& field = header.getPresetField();
    ASSERT_TRUE (focusOn (field));
    press (Key::spaceKey);
    auto* browser = header.getBrowser();
    ASSERT_NE (browser, nullptr);
    // Opening the browser moves the keyboard into its search box, and the walk below starts from
    // there.
    EXPECT_EQ (focused(), browser->searchBox.get());

    // Tab comes round inside the panel; the disabled Revert key is passed over.
    const juce::StringArray expected { "Default", "Init", "Save...", "More...", "Search presets", "Default" };
    // Six presses visit five stops. "Default" comes both first and last, which shows that Tab
    // passed the search box and came round without leaving the panel.
    juce::StringArray reached;
    for (int i = 0; i < expected.size(); ++i)
    {
        press (Key::tabKey);
        reached.add (focused() != nullptr ? focused()->getTitle() : "(nothing)");
        ASSERT_TRUE (browser->isParentOf (focused())) << reached.joinIntoString (", ");
    }
    EXPECT_EQ (reached.joinIntoString (", "), expected.joinIntoString (", "));

    // Arrows on a key walk the list, never a knob behind the panel.
    const auto knobsBefore = processor.getValueTreeState().copyState().toXmlString();
    // The walk has left the focus on the Default key, so the arrow is pressed on a key and not in
    // the list. Comparing the whole parameter state as text catches a change to any parameter
    // behind the panel.
    const auto selectedBefore = browser->selectedEntry();
    press (Key::downKey);
    EXPECT_NE (browser->selectedEntry(), selectedBefore);
    EXPECT_EQ (processor.getValueTreeState().copyState().toXmlString(), knobsBefore);

    // Return on a key acts; Escape closes the panel and the field has the keyboard again.
    ASSERT_TRUE (focusOn (*browser->initKey));
    press (Key::returnKey);
    EXPECT_EQ (processor.getPresetManager().getCurrentPresetName(), "Init");
    press (Key::escapeKey);
    EXPECT_TRUE (tundra::test::dispatchMessagesUntil ([&] { return header.getBrowser() == nullptr; }))
        << "the browser stayed open";
    // The field was focused and opened the browser by a key, so the keyboard returns to it and not
    // to the host.
    EXPECT_EQ (focused(), &field);
}
} // namespace
