/*
 * Presses the header bar's controls through their callbacks and checks the effect on the preset
 * manager, the A/B compare, the undo history and the editor. The fixture gives each test its own
 * processor with an editor on top, while the forced skin is static and has to be set and cleared
 * around every test. Much of the header's work arrives as posted messages, so a typical test acts,
 * runs the message queue by hand and only then checks. That needs JUCE's GUI side to be up before
 * the first test starts.
 */
#include "atlas/gui/shell/PresetBrowser.h"
#include "atlas/gui/shell/AtlasEditor.h"
#include "ember/plugin/EmberProcessor.h"
#include "ember/gui/EmberEditor.h"
#include "tests/support/MenuItems.h"
#include "tests/support/ParameterAccess.h"
#include "tools/hosting/BundleHost.h"

#include <gtest/gtest.h>

namespace juce
{
// JUCE's own step of the message loop; the tests deliver posted messages with it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// Runs the queued messages on the calling thread and stops at the first moment nothing is pending.
// The limit of 200 ends the loop even if handlers keep posting new messages.
void deliverPostedMessages()
{
    for (int i = 0; i < 200 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {}
}

// Owns a processor and an editor built on it. Tests change the processor or press header controls,
// then read the result from the other side.
class HeaderBarTest : public ::testing::Test
{
protected:
    HeaderBarTest()
    {
        // The skin is forced before the editor exists, so the editor is built with it. It also
        // decides which items the settings menu offers.
        atlas::AtlasEditor::forcedSkin() = atlas::Skin::onyx;
        editor = std::make_unique<ember::EmberEditor> (processor);
    }
    ~HeaderBarTest() override
    {
        // The order matters: the editor goes first, then messages still queued run while the
        // processor is alive, and last the static skin is cleared so that it cannot leak into
        // later tests.
        editor.reset();
        deliverPostedMessages();
        atlas::AtlasEditor::forcedSkin().reset();
    }

    atlas::HeaderBar& header() { return editor->getHeader(); }
    atlas::PresetManager& presets() { return processor.getPresetManager(); }

    /** The items of a menu and its sub-menus, as "text" or "[x] text" when ticked. */
    static juce::StringArray itemsOf (const juce::PopupMenu& menu)
    {
        // The iterator descends into sub-menus, and items keep their menu order, so tests can
        // check the first and last by index. Separators are left out and do not shift those
        // positions.
        juce::StringArray items;
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            const auto& item = it.getItem();
            if (! item.isSeparator)
                items.add ((item.isTicked ? "[x] " : "") + item.text);
        }
        return items;
    }

    // Declared before the editor, which holds on to it: members are built in this order and
    // destroyed in reverse.
    ember::EmberProcessor processor;
    std::unique_ptr<ember::EmberEditor> editor;
};

TEST_F (HeaderBarTest, TheEditedMarkFollowsKnobMoves)
{
    presets().loadPreset (2);
    header().checkEdited();
    EXPECT_FALSE (header().getPresetField().edited);

    // Knob moves send no change message: watching the parameters finds them.
    tundra::test::setPlainValue (processor.getValueTreeState(), "decay", 7.5f);
    // Waits by running messages until the mark appears, since a single pass over the queue could
    // end before the header has looked at the parameters.
    EXPECT_TRUE (tundra::hosting::dispatchMessagesUntil ([this] { return header().getPresetField().edited; }));

    // Loading the same preset again undoes the knob move, so the mark must go while the name
    // stays.
    presets().loadPreset (2);
    deliverPostedMessages();
    EXPECT_FALSE (header().getPresetField().edited);
    EXPECT_EQ (header().getPresetField().text, presets().getEntries()[2].name);
}

TEST_F (HeaderBarTest, LongNamesAreCutAndLeaveRoomForTheMark)
{
    auto& field = header().getPresetField();
    field.text = "A very long preset name that cannot possibly fit into the field at all";
    field.edited = false;
    const auto plain = field.shownName();
    EXPECT_TRUE (plain.endsWith ("...")) << plain;
    // A cut that falls right after a word must not leave a space before the dots.
    EXPECT_FALSE (plain.endsWith (" ...")) << plain;
    field.edited = true;
    const auto marked = field.shownName();
    EXPECT_TRUE (marked.endsWith ("..."));
    EXPECT_LT (marked.length(), plain.length()) << "the mark's room is kept on both sides";

    // The edited flag is still set here: a name that fits is returned whole, and the mark is not
    // part of the returned text.
    field.text = "Hall";
    EXPECT_EQ (field.shownName(), "Hall");
}

// Index -1 means the default state, outside the list. Next goes from -1 to 0, and previous wraps
// to the last entry, size - 1.
TEST_F (HeaderBarTest, PreviousFromDefaultLoadsTheLastAndNextTheFirst)
{
    presets().loadDefault();
    ASSERT_EQ (presets().getCurrentIndex(), -1);
    header().getPreviousButton().onClick();
    EXPECT_EQ (presets().getCurrentIndex(), (int) presets().getEntries().size() - 1);

    presets().loadDefault();
    header().getNextButton().onClick();
    EXPECT_EQ (presets().getCurrentIndex(), 0);
}

// Saves with preset 3 and moves to 6 before restoring. Next must then give 4; a 7 would mean that
// stepping had ignored the restored state.
TEST_F (HeaderBarTest, ARestoredSessionMovesTheFieldAndTheStepping)
{
    presets().loadPreset (3);
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    presets().loadPreset (6);
    deliverPostedMessages();

    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    deliverPostedMessages();
    EXPECT_EQ (header().getPresetField().text, presets().getEntries()[3].name);
    header().getNextButton().onClick();
    EXPECT_EQ (presets().getCurrentIndex(), 4) << "stepping goes on from the restored preset";
}

TEST_F (HeaderBarTest, ControlsShrinkRatherThanOverlapInANarrowHeader)
{
    for (auto width : { 820, 600, 300, 120 })
    {
        header().setSize (width, 52);
        auto& settings = header().getSettingsButton();
        // Listed from left to right, as the loop compares each control's right edge with the left
        // edge of its neighbour.
        juce::Component* group[] { &header().getUndoButton(), &header().getRedoButton(), &header().getChipA(),
                                   &header().getChipB(),      &header().getCopyButton(), &settings };
        for (size_t i = 0; i + 1 < std::size (group); ++i)
        {
            EXPECT_LE (group[i]->getRight(), group[i + 1]->getX()) << width << ": control " << i;
            EXPECT_GE (group[i]->getWidth(), 0);
        }
        // A margin of 12 pixels stays free on the right: at width 820 the settings button ends at
        // 808 or before.
        EXPECT_LE (settings.getRight(), width - 12) << width;
        if (width >= 600)
        {
            EXPECT_GE (header().getUndoButton().getX(), header().getSaveButton().getRight()) << width;
        }
    }
    header().setSize (120, 52);
    EXPECT_EQ (header().getUndoButton().getWidth(), 0) << "undo gives way first";
    EXPECT_EQ (header().getSettingsButton().getWidth(), 30) << "settings keeps its place";
}

TEST_F (HeaderBarTest, TheSettingsMenuTicksTheStoredScale)
{
    // 1.24 is not an offered size but must still tick 125%, so the tick goes by closeness, not by
    // equality.
    for (auto stored : { 1.25, 1.24 })
    {
        processor.getValueTreeState().state.setProperty ("uiScale", stored, nullptr);
        const auto items = itemsOf (header().buildSettingsMenu());
        EXPECT_TRUE (items.contains ("[x] 125%")) << stored << ": " << items.joinIntoString (", ");
        EXPECT_TRUE (items.contains ("100%"));
    }
    const auto items = itemsOf (header().buildSettingsMenu());
    EXPECT_EQ (items[0], "Reverb  v1.0.12");
    // Both spellings are checked because itemsOf puts a tick in front of the text. Once the forced
    // skin is cleared, the next menu built offers the skins again.
    EXPECT_FALSE (items.contains ("Studio (dark)") || items.contains ("[x] Studio (dark)")) << "the skin is forced";
    EXPECT_EQ (items[items.size() - 1], "Load Default preset");

    atlas::AtlasEditor::forcedSkin().reset();
    EXPECT_TRUE (itemsOf (header().buildSettingsMenu()).contains ("Instrument (light)"));
}

// The header names whatever product hands it its identity, not the processor's code.
TEST_F (HeaderBarTest, TheSettingsMenuNamesTheKindItIsGiven)
{
    atlas::ProductIdentity delay;
    delay.kindName = "Delay";
    atlas::HeaderBar bar (processor, delay);
    EXPECT_EQ (itemsOf (bar.buildSettingsMenu())[0], "Delay  v1.0.12");
}

// At 150% the editor's base width of 820 becomes 820 * 1.5 = 1230.
TEST_F (HeaderBarTest, TheSizeChoiceReachesTheEditor)
{
    const auto menu = header().buildSettingsMenu();
    const auto pick150 = tundra::test::menuAction (menu, "150%");
    ASSERT_TRUE (pick150 != nullptr);
    pick150();
    EXPECT_EQ (editor->getWidth(), 1230);
}

// Slot A is 0 and slot B is 1. Toggling B twice must leave 1 active, so a chip selects its slot
// and does not flip between the two.
TEST_F (HeaderBarTest, TheChipsAlwaysAskForTheirOwnSlot)
{
    auto& a = header().getChipA();
    auto& b = header().getChipB();
    EXPECT_TRUE (a.isOn());
    b.toggle();
    EXPECT_EQ (processor.getABCompare().getActive(), 1);
    EXPECT_TRUE (b.isOn());
    EXPECT_FALSE (a.isOn());
    b.toggle(); // B already shows: nothing changes
    EXPECT_EQ (processor.getABCompare().getActive(), 1);
    EXPECT_TRUE (b.isOn());
    EXPECT_FALSE (a.isOn());
}

TEST_F (HeaderBarTest, UndoAndRedoAreClickableOnlyWithHistory)
{
    // Nothing has been loaded yet, so the buttons are refreshed by hand. Later the delivered
    // messages do it.
    header().update();
    EXPECT_FALSE (header().getUndoButton().clickable);
    presets().loadPreset (1);
    deliverPostedMessages();
    EXPECT_TRUE (header().getUndoButton().clickable);
    EXPECT_FALSE (header().getRedoButton().clickable);
    header().getUndoButton().onClick();
    deliverPostedMessages();
    EXPECT_TRUE (header().getRedoButton().clickable);
}

TEST_F (HeaderBarTest, TheFieldTogglesAFreshBrowser)
{
    header().getPresetField().onClick();
    auto* browser = header().getBrowser();
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getParentComponent(), &editor->getContent());
    EXPECT_EQ (browser->getWidth(), 400);
    // The browser overlaps the header's lower edge by 4 pixels.
    EXPECT_EQ (browser->getY(), header().getBottom() - 4);
    EXPECT_EQ (browser->getBounds().getCentreX(), 410) << "centred under the preset cluster";
    // Leaves a search text behind, so that the empty box after reopening proves that no old search
    // is carried over.
    browser->searchBox->setText ("plate", true);

    header().getPresetField().onClick();
    EXPECT_EQ (header().getBrowser(), nullptr);
    header().getPresetField().onClick();
    ASSERT_NE (header().getBrowser(), nullptr);
    EXPECT_TRUE (header().getBrowser()->searchBox->getText().isEmpty());

    // Closing from inside the browser only posts the removal, so the pointer stays valid until the
    // messages are delivered.
    header().getBrowser()->onClose();
    EXPECT_NE (header().getBrowser(), nullptr) << "the browser is never destroyed inside its own callback";
    deliverPostedMessages();
    EXPECT_EQ (header().getBrowser(), nullptr);
}

TEST_F (HeaderBarTest, TheSavePromptStoresAUserPreset)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "a prompt needs a display";
    header().showSaveDialog();
    auto* prompt = header().getPrompt();
    ASSERT_NE (prompt, nullptr);
    EXPECT_EQ (prompt->getTextEditorContents ("text"), "Default");
    prompt->getTextEditor ("text")->setText ("  My Room  ");
    // Result 1 accepts the prompt. Saving and clearing the prompt happen in its callback, which
    // runs with the delivered messages.
    prompt->exitModalState (1);
    deliverPostedMessages();
    EXPECT_EQ (header().getPrompt(), nullptr);
    EXPECT_EQ (presets().getCurrentPresetName(), "My Room") << "the name is trimmed";
    const auto& entries = presets().getEntries();
    EXPECT_TRUE (std::any_of (entries.begin(), entries.end(),
                              [] (const auto& e) { return ! e.isFactory && e.name == "My Room"; }));

    // Three spaces trim to an empty name, so the preset saved before stays current.
    header().showSaveDialog();
    header().getPrompt()->getTextEditor ("text")->setText ("   ");
    header().getPrompt()->exitModalState (1);
    deliverPostedMessages();
    EXPECT_EQ (presets().getCurrentPresetName(), "My Room") << "an empty name saves nothing";
}
} // namespace
