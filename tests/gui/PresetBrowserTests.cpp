/*
 * Exercises the preset browser panel against a small product with a single parameter, looking at
 * its rows, selection, keys, menu and accessibility handlers. A test builds the product, may
 * change its preset manager, and then opens a panel on it; the order matters because the panel is
 * constructed from the live product. Most tests pass keys and clicks straight to components
 * without a window, while the on-screen fixture sends them through a desktop window to cover focus
 * and screen readers. Many tests run a table of cases, rebuilding the product and panel where one
 * case could affect the next. They share one preset folder on disk, which is emptied around each
 * test.
 */
#include "atlas/gui/Announce.h"
#include "atlas/gui/shell/PresetBrowser.h"
#include "tests/support/SilentProduct.h"
#include "atlas/presets/PresetFiles.h"
#include "tools/hosting/BundleHost.h"
#include "tools/common/MouseEvents.h"
#include "tools/common/WindowKeyboardTurn.h"

#include <gtest/gtest.h>

namespace juce
{
// JUCE's own step of the message loop; the tests deliver posted messages with it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using atlas::PresetBrowser;

// Works through the queue until nothing is pending, so a test can see the effects of posted
// messages at once. The limit of 200 keeps messages that post further messages from holding the
// test forever.
void deliverPostedMessages()
{
    for (int i = 0; i < 200 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {}
}

juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position)
{
    return tundra::mouseEventAt (component, position, juce::ModifierKeys::leftButtonModifier);
}

// Calls the handlers directly, so neither hit testing nor keyboard focus takes part. Tests that
// depend on either go through clickThroughTheWindow instead.
void click (juce::Component& component, juce::Point<float> at)
{
    component.mouseDown (mouseAt (component, at));
    component.mouseUp (mouseAt (component, at));
}

void click (PresetBrowser::Key& key) { click (key, key.getLocalBounds().getCentre().toFloat()); }

/** A product with one parameter and whatever factory presets a test gives it. */
class BrowserProcessor : public tundra::test::SilentProduct
{
public:
    // Names the product's preset folder. It is static so that discard() can find the folder when
    // no product exists.
    static inline const juce::String code { "BrowserTest" };

    explicit BrowserProcessor (std::vector<atlas::FactoryPreset> presets)
        : SilentProduct (makeParameters(), code, std::move (presets))
    {}

private:
    static ParameterList makeParameters()
    {
        // The range is 0 to 1, so normalised and real values are the same number: moveAmount
        // (0.9f) sets amount to 0.9.
        ParameterList list;
        list.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "amount", 1 }, "Amount", 0.0f,
                                                                     1.0f, 0.5f));
        return list;
    }
};

/** Five presets under two headings: Air, Beam and Cove in "Halls", Dusk and Echo in "Rooms". */
std::vector<atlas::FactoryPreset> fivePresets()
{
    // The amounts differ from one another and from the parameter's default of 0.5, so the value
    // alone tells which preset was loaded or reverted to. "Air", for example, gives 0.1.
    const auto preset = [] (const char* name, const char* category, float amount) {
        return atlas::FactoryPreset { name, category, { { "amount", amount } }, {} };
    };
    return { preset ("Air", "Halls", 0.1f), preset ("Beam", "Halls", 0.2f), preset ("Cove", "Halls", 0.3f),
             preset ("Dusk", "Rooms", 0.4f), preset ("Echo", "Rooms", 0.6f) };
}

/** The panel in an editor-sized parent next to its anchor (the header's preset field) and another
    control; the product's preset folder is emptied before and after. */
class PresetBrowserTest : public ::testing::Test
{
protected:
    // Makes no product or panel; each test does that when its presets are ready. Emptying the
    // folder here as well clears files left by a run that never reached TearDown. The panel later
    // covers x 200 to 600 and y 40 to 470, so otherControl, at x 20 and y 500, lies clear of it.
    void SetUp() override
    {
        discard();
        editor.setSize (800, 600);
        anchor.setBounds (280, 8, 238, 28);
        anchor.addAndMakeVisible (anchorLabel);
        anchorLabel.setBounds (10, 4, 100, 20);
        otherControl.setBounds (20, 500, 60, 60);
        editor.addAndMakeVisible (anchor);
        editor.addAndMakeVisible (otherControl);
    }
    void TearDown() override { discard(); }

    // Replaces the product. The panel was built on the old one, so it has to go first. Changes to
    // the preset manager that the panel should show from the start belong between this call and
    // openBrowser().
    void makeProduct (std::vector<atlas::FactoryPreset> presets = fivePresets())
    {
        browser.reset();
        processor = std::make_unique<BrowserProcessor> (std::move (presets));
    }

    // Needs a product from makeProduct(). Any earlier panel is destroyed before the new one is
    // built, and the count of closes starts again at 0. onClose merely counts, so the panel
    // survives a close and can still be examined.
    void openBrowser()
    {
        browser.reset();
        browser = std::make_unique<PresetBrowser> (*processor, anchor);
        browser->setBounds (200, 40, 400, 430);
        editor.addAndMakeVisible (*browser);
        closes = 0;
        browser->onClose = [this] { ++closes; };
    }

    void open (std::vector<atlas::FactoryPreset> presets = fivePresets())
    {
        makeProduct (std::move (presets));
        openBrowser();
    }

    /** Destroys the panel and the product and empties the product's preset folder. */
    void discard()
    {
        // The panel goes before the product it was built on. Messages they posted are delivered
        // before the folder is deleted, so none is left over for the next case. Both pointers may
        // already be null, as they are in SetUp.
        browser.reset();
        processor.reset();
        deliverPostedMessages();
        atlas::PresetLocations (BrowserProcessor::code).base.deleteRecursively();
    }

    atlas::PresetManager& manager() { return processor->getPresetManager(); }

    // Gives the index of the first entry with this name, or -1 when there is none. It is an index
    // into the manager's entries, not a row: "Dusk" is entry 3 but sits in row 5, below two
    // headings.
    int entryNamed (const juce::String& name)
    {
        const auto& entries = manager().getEntries();
        for (int i = 0; i < (int) entries.size(); ++i)
            if (entries[(size_t) i].name == name)
                return i;
        return -1;
    }

    // Turns the selected entry into a name so that a failure reads clearly; a negative entry,
    // meaning no selection, becomes "none".
    juce::String selectedName()
    {
        const auto entry = browser->selectedEntry();
        return entry < 0 ? juce::String ("none") : manager().getEntries()[(size_t) entry].name;
    }

    /** The list as the user reads it: headings marked with "#". */
    juce::StringArray shownRows()
    {
        juce::StringArray shown;
        for (const auto& row : browser->rows)
            shown.add (row.isHeader ? "# " + row.text : row.text);
        return shown;
    }

    /** The list's own component for a row, which turns clicks into listBoxItemClicked. */
    juce::Component* rowComponent (int row)
    {
        // Looks up the component at the middle of the row's area, so the row must be scrolled into
        // view. The result is the innermost component there, which may be a child of the row's own
        // component; rowHandler climbs up from it for that reason.
        auto& list = browser->list;
        return list.getComponentAt (list.getRowPosition (row, true).getCentre());
    }

    // Hands the key to the search field without needing focus. The result says whether the field
    // used the key.
    bool press (int keyCode) { return browser->searchBox->keyPressed (juce::KeyPress (keyCode)); }

    void type (const juce::String& text)
    {
        // The true asks the field to report the change. The report comes as a posted message, so
        // the list is filtered once the queue has been worked through, and a caller can read the
        // rows straight after this returns.
        browser->searchBox->setText (text, true);
        deliverPostedMessages();
    }

    void moveAmount (float value)
    {
        processor->getValueTreeState().getParameter ("amount")->setValueNotifyingHost (value);
    }

    // The components are declared before the product and the panel and so outlive them on
    // destruction: the panel never outlasts its parent or its anchor.
    juce::Component editor, anchor, anchorLabel, otherControl;
    std::unique_ptr<BrowserProcessor> processor;
    std::unique_ptr<PresetBrowser> browser;
    int closes = 0;
};

const int navigationKeys[] { juce::KeyPress::downKey, juce::KeyPress::upKey, juce::KeyPress::pageDownKey,
                             juce::KeyPress::pageUpKey };

//==============================================================================
TEST_F (PresetBrowserTest, WithNothingListedTheArrowsDoNothingAndReturnOnlyCloses)
{
    struct Case
    {
        const char* name;
        bool withPresets;
        const char* search;
        juce::StringArray rows;
    };
    // An empty product gives no rows at all, while a failed search gives one row that is a
    // heading. The second case shows that a list with rows can still have nothing to select.
    const Case cases[] {
        { "no presets at all", false, "", {} },
        { "a search that matches nothing", true, "zzz", { "# No presets match" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        open (c.withPresets ? fivePresets() : std::vector<atlas::FactoryPreset> {});
        type (c.search);

        EXPECT_EQ (shownRows(), c.rows);
        EXPECT_EQ (browser->getNumRows(), c.rows.size());
        EXPECT_EQ (browser->selectedEntry(), -1);
        for (const auto key : navigationKeys)
        {
            // The key counts as used even with nowhere to go, so it isn't passed on.
            EXPECT_TRUE (press (key));
            EXPECT_EQ (browser->selectedEntry(), -1);
        }
        EXPECT_TRUE (press (juce::KeyPress::returnKey));
        EXPECT_EQ (closes, 1);
        EXPECT_EQ (manager().getCurrentPresetName(), "Default") << "nothing was loaded";
        // The next case builds another product on the same folder, which has to be empty again.
        discard();
    }
}

TEST_F (PresetBrowserTest, ArrowAndPageKeysWalkThePresetRowsWithoutWrappingOrLoading)
{
    open();
    ASSERT_EQ (shownRows(), juce::StringArray ({ "# Halls", "Air", "Beam", "Cove", "# Rooms", "Dusk", "Echo" }));
    EXPECT_EQ (selectedName(), "Air") << "with Default current the selection starts on the first preset";

    struct Case
    {
        const char* from; // nullptr: no selection
        int key;
        const char* to;
    };
    // At either end the selection stays put. Between "Cove" and "Dusk" the keys step over the "#
    // Rooms" heading. With nothing selected, Down enters at the first preset and Up at the last.
    const Case cases[] {
        { "Air", juce::KeyPress::pageDownKey, "Echo" }, { "Echo", juce::KeyPress::downKey, "Echo" },
        { "Echo", juce::KeyPress::pageUpKey, "Air" },   { "Air", juce::KeyPress::upKey, "Air" },
        { "Cove", juce::KeyPress::downKey, "Dusk" },    { "Dusk", juce::KeyPress::upKey, "Cove" },
        { nullptr, juce::KeyPress::downKey, "Air" },    { nullptr, juce::KeyPress::upKey, "Echo" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from != nullptr ? c.from : "none") + " key " + juce::String (c.key));
        // Sets the starting point directly, with -1 clearing the selection, so a case doesn't
        // depend on where the one before it ended.
        browser->selectEntry (c.from != nullptr ? entryNamed (c.from) : -1);
        EXPECT_TRUE (press (c.key));
        EXPECT_EQ (selectedName(), c.to);
    }
    EXPECT_EQ (manager().getCurrentPresetName(), "Default");
    EXPECT_EQ (closes, 0);
}

// "Cove" is one entry shown in two rows, under Favourites and under Halls. The walk has to
// remember the row: going by the entry alone, Down from the second "Cove" could find the first one
// again and return to "Air", never reaching "Dusk".
TEST_F (PresetBrowserTest, TheArrowsWalkPastBothRowsOfAFavourite)
{
    makeProduct();
    manager().setFavourite (entryNamed ("Cove"), true);
    openBrowser();
    ASSERT_EQ (shownRows(), juce::StringArray ({ "# Favourites", "Cove", "# Halls", "Air", "Beam", "Cove", "# Rooms",
                                                 "Dusk", "Echo" }));

    // Starts with the selection on opening, the "Cove" under Favourites, then adds five steps down
    // to "Echo" and five back up, giving eleven names.
    juce::StringArray walked { selectedName() };
    for (const auto key : { juce::KeyPress::downKey, juce::KeyPress::upKey })
        for (int step = 0; step < 5; ++step)
        {
            press (key);
            walked.add (selectedName());
        }
    EXPECT_EQ (walked.joinIntoString (" "), "Cove Air Beam Cove Dusk Echo Dusk Cove Beam Air Cove");
}

TEST_F (PresetBrowserTest, AClickLoadsARowButInTheStarZoneOnlyTogglesTheFavourite)
{
    struct Case
    {
        const char* name;
        int row;
        int x; // negative: from the row's right edge
        const char* current;
        bool beamIsFavourite;
        const char* selected;
    };
    // The star zone is the last 30 pixels of a row. In a row 300 wide, -31 becomes x 269 and loads
    // "Beam", while -30 becomes x 270 and toggles its favourite, leaving "Default" current. Both
    // select the row. A click on a heading leaves the selection on "Air", where it was on opening.
    const Case cases[] {
        { "near the left edge", 2, 10, "Beam", false, "Beam" },
        { "just left of the star zone", 2, -31, "Beam", false, "Beam" },
        { "at the star zone's left edge", 2, -30, "Default", true, "Beam" },
        { "at the right edge", 2, -1, "Default", true, "Beam" },
        { "on a heading", 0, 10, "Default", false, "Air" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        open();
        // Fetched anew for each case, since open() has just replaced the panel and its rows.
        auto* row = rowComponent (c.row);
        ASSERT_NE (row, nullptr);
        click (*row, { (float) (c.x >= 0 ? c.x : row->getWidth() + c.x), 14.0f });

        EXPECT_EQ (manager().getCurrentPresetName(), c.current);
        EXPECT_EQ (manager().isFavourite (entryNamed ("Beam")), c.beamIsFavourite);
        EXPECT_EQ (selectedName(), c.selected);
        EXPECT_EQ (closes, 0) << "the panel stays open";
        discard();
    }
}

TEST_F (PresetBrowserTest, TheMoreMenuOffersWhatTheCurrentPresetAllows)
{
    using Items = std::vector<std::pair<int, juce::String>>;
    const std::pair<int, juce::String> useAsDefault { PresetBrowser::useAsDefaultItem,
                                                      "Use current settings as Default" },
        resetDefault { PresetBrowser::resetDefaultItem, "Reset Default to Init" },
        showFolder { PresetBrowser::showFolderItem, "Show presets folder" };
    struct Case
    {
        const char* name;
        // Brings the manager into the state under test before the panel is opened. It is a plain
        // function pointer, so the lambdas can capture nothing and work on the manager they are
        // given.
        void (*prepare) (atlas::PresetManager&);
        Items items;
    };
    // "Reset Default to Init" depends on a Default file existing, not on which preset is current.
    // The favourite item needs a listed preset, so Default and Init go without it, and Rename and
    // Delete appear for a user preset but not for a factory one.
    const Case cases[] {
        { "Default without a Default file", [] (atlas::PresetManager&) {}, { useAsDefault, showFolder } },
        { "Default with a Default file",
          [] (atlas::PresetManager& m) { m.saveCurrentAsDefault(); },
          { useAsDefault, resetDefault, showFolder } },
        { "Init without a Default file", [] (atlas::PresetManager& m) { m.loadInit(); }, { useAsDefault, showFolder } },
        { "Init with a Default file",
          [] (atlas::PresetManager& m)
          {
              m.saveCurrentAsDefault();
              m.loadInit();
          },
          { useAsDefault, resetDefault, showFolder } },
        { "a factory preset",
          [] (atlas::PresetManager& m) { m.loadPreset (2); }, // Cove
          { { PresetBrowser::toggleFavouriteItem, "Add \"Cove\" to favourites" }, useAsDefault, showFolder } },
        { "a favourite user preset",
          [] (atlas::PresetManager& m)
          {
              // Saving makes "Mine" the current preset, which is why getCurrentIndex() on the next
              // line points at it.
              m.saveUserPreset ("Mine", {});
              m.setFavourite (m.getCurrentIndex(), true);
          },
          { { PresetBrowser::toggleFavouriteItem, "Remove \"Mine\" from favourites" },
            { PresetBrowser::renameItem, "Rename \"Mine\"..." },
            { PresetBrowser::deleteItem, "Delete \"Mine\" (to Recycle Bin)" },
            useAsDefault,
            showFolder } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        makeProduct();
        c.prepare (manager());
        openBrowser();

        // Builds the menu without showing it, so the test can read the items without waiting for a
        // choice.
        const auto menu = browser->buildActionsMenu();
        Items items;
        bool separatorFirst = false;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            // True once a separator turns up before any item. That could happen when the favourite
            // item, which leads the menu for a listed preset, is absent.
            separatorFirst = separatorFirst || (item.isSeparator && items.empty());
            if (! item.isSeparator)
                items.emplace_back (item.itemID, item.text);
        }
        EXPECT_EQ (items, c.items);
        EXPECT_FALSE (separatorFirst);
        discard();
    }
}

TEST_F (PresetBrowserTest, RevertIsEnabledOnlyWhileTheSettingsDifferFromTheLoadedPreset)
{
    open();
    EXPECT_FALSE (browser->revertKey->isEnabled());

    moveAmount (0.9f);
    // A new panel has to work out the Revert key's state from the product as it stands, not from
    // changes it has watched.
    openBrowser();
    EXPECT_TRUE (browser->revertKey->isEnabled()) << "opened after a parameter moved";

    click (*rowComponent (1), { 10.0f, 14.0f });
    deliverPostedMessages();
    EXPECT_EQ (manager().getCurrentPresetName(), "Air");
    EXPECT_FALSE (browser->revertKey->isEnabled()) << "after a load";

    moveAmount (0.9f);
    type ("a");
    EXPECT_TRUE (browser->revertKey->isEnabled()) << "typing refreshes";

    click (*browser->revertKey);
    deliverPostedMessages();
    // Back from 0.9 to the 0.1 that "Air" holds, the preset loaded by the click above.
    EXPECT_NEAR (processor->getValueTreeState().getParameter ("amount")->getValue(), 0.1f, 1.0e-6f);
    EXPECT_FALSE (browser->revertKey->isEnabled());
    EXPECT_EQ (closes, 0);
}

TEST_F (PresetBrowserTest, SaveClosesThePanelBeforeAskingAndTheOtherKeysKeepItOpen)
{
    open();
    juce::StringArray calls;
    // Both callbacks write to one list so that their order can be checked. This replaces the
    // fixture's counter, so closes stays at 0 in this test.
    browser->onClose = [&] { calls.add ("close"); };
    browser->onSave = [&] { calls.add ("save"); };

    click (*browser->initKey);
    EXPECT_EQ (manager().getCurrentPresetName(), "Init");
    click (*browser->defaultKey);
    EXPECT_EQ (manager().getCurrentPresetName(), "Default");
    EXPECT_TRUE (calls.isEmpty());

    click (*browser->saveKey);
    // The order is the point: the panel must be closed before the save question is asked.
    EXPECT_EQ (calls, juce::StringArray ({ "close", "save" }));
}

TEST_F (PresetBrowserTest, AClickOutsideClosesButNotOnTheAnchorNorWhileTheMenuIsOpen)
{
    open();
    juce::Component otherWindow;
    otherWindow.setSize (100, 100);

    struct Case
    {
        const char* name;
        juce::Component* target;
        bool menuOpen;
        int closes;
    };
    // The label inside the anchor and the list inside the panel show that children count as part
    // of their parent. The other window has no tie to the editor, so a click there leaves the
    // panel open.
    const Case cases[] {
        { "elsewhere in the editor", &otherControl, false, 1 },
        { "the editor itself", &editor, false, 1 },
        { "elsewhere while the More menu is open", &otherControl, true, 0 },
        { "on the anchor", &anchor, false, 0 },
        { "inside the anchor", &anchorLabel, false, 0 },
        { "inside the panel", &browser->list, false, 0 },
        { "in another window", &otherWindow, false, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        closes = 0;
        // Set by hand, so the panel acts as if its menu were showing while no menu appears.
        browser->menuOpen = c.menuOpen;
        browser->mouseDown (mouseAt (*c.target, { 5.0f, 5.0f }));
        EXPECT_EQ (closes, c.closes);
    }
}
} // namespace

//==============================================================================
/** The panel in a window on the screen: only there do its parts take the keyboard and have
    accessibility handlers. Clicks and keys go in through the window, as the window system
    hands them over. */
class PresetBrowserOnScreen : public PresetBrowserTest
{
protected:
    // The base class sizes and fills the editor before it becomes a window. Without a display the
    // test is skipped here, yet TearDown still runs and has to cope with an editor that never
    // reached the desktop and a null keyboardTurn.
    void SetUp() override
    {
        PresetBrowserTest::SetUp();
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "no display to open a window on";
        keyboardTurn = std::make_unique<tundra::WindowKeyboardTurn>();
        editor.setTopLeftPosition (40, 40);
        editor.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor.setVisible (true);
    }

    // Undoes SetUp in reverse: the keyboard turn is held until the window is gone, and the base
    // class empties the folder last.
    void TearDown() override
    {
        browser.reset();
        editor.removeFromDesktop();
        keyboardTurn.reset();
        PresetBrowserTest::TearDown();
    }

    /** A new window is mapped in its own time and another program's window may hold the keyboard
        for a while: the window takes it (back), then the search field. */
    bool giveTheSearchFieldTheKeyboard()
    {
        auto* peer = editor.getPeer();
        // Asked again while waiting: a window not mapped yet refuses the focus.
        tundra::hosting::dispatchMessagesUntil (
            [peer]
            {
                if (! peer->isFocused())
                    peer->grabFocus();
                return peer->isFocused();
            });
        // The field can take the focus once its window has it. The outcome of the wait isn't
        // checked, because the line below gives the real answer: false if the window never got the
        // keyboard. Its false argument means that focus on a child of the field doesn't count.
        browser->searchBox->grabKeyboardFocus();
        return browser->searchBox->hasKeyboardFocus (false);
    }

    // Sends a press, then a release 50 ms later with no button held. The point is converted to the
    // editor's coordinates, since the editor is the window's content. Event times run ahead of the
    // clock by a growing offset: the first click is stamped 1000 ms ahead, the second 2000.
    void clickThroughTheWindow (juce::Component& target, juce::Point<int> at)
    {
        auto* peer = editor.getPeer();
        const auto position = editor.getLocalPoint (&target, at).toFloat();
        const auto time = juce::Time::getMillisecondCounter() + (juce::int64) (clicks += 1000); // never a double-click
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position,
                                juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, time);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, {}, 1.0f, 0.0f, time + 50);
    }

    // The window passes the key to whichever component holds the focus. Text that lands in the
    // search field is therefore proof that the field has the keyboard.
    void typeThroughTheWindow (juce::juce_wchar character)
    {
        auto* peer = editor.getPeer();
        peer->handleKeyUpOrDown (true);
        peer->handleKeyPress (juce::KeyPress ((int) character, {}, character));
        deliverPostedMessages();
    }

    /** The handler of the list's row, the one a screen reader reads and presses. */
    juce::AccessibilityHandler* rowHandler (int row)
    {
        // Climbs from the innermost component to the one the list knows as this row. Gives null
        // when no such component is found, for instance when the row is out of view.
        auto* c = rowComponent (row);
        while (c != nullptr && browser->list.getRowNumberOfComponent (c) != row)
            c = c->getParentComponent();
        return c != nullptr ? c->getAccessibilityHandler() : nullptr;
    }

    /** Lists of titles as gtest prints them. */
    using Titles = std::vector<std::string>;

    // Rows without a handler are left out rather than reported, so a shorter list than expected
    // means that a row is not on screen or can't be read.
    Titles rowTitles()
    {
        Titles titles;
        for (int row = 0; row < browser->getNumRows(); ++row)
            if (auto* handler = rowHandler (row))
                titles.push_back (handler->getTitle().toStdString());
        return titles;
    }

    /** The titles of the rows that tell a screen reader they are selected. */
    Titles selectedRowTitles()
    {
        Titles titles;
        for (int row = 0; row < browser->getNumRows(); ++row)
            if (auto* handler = rowHandler (row); handler != nullptr && handler->getCurrentState().isSelected())
                titles.push_back (handler->getTitle().toStdString());
        return titles;
    }

    // Returns false when the row has no handler or its handler offers no press action.
    bool pressRow (int row)
    {
        auto* handler = rowHandler (row);
        return handler != nullptr && handler->getActions().invoke (juce::AccessibilityActionType::press);
    }

private:
    std::unique_ptr<tundra::WindowKeyboardTurn> keyboardTurn;
    // Milliseconds added to the time of simulated clicks, growing by 1000 with each.
    juce::int64 clicks = 0;
};

TEST_F (PresetBrowserOnScreen, ArrowingFromTheSearchFieldSelectsTheListsRowAndAnnouncesIt)
{
    open();
    ASSERT_EQ (rowTitles().size(), 7) << "every row is on screen";
    EXPECT_EQ (selectedRowTitles(), Titles { "Air" });

    Titles heard;
    // Records the title of each row announced as selected and ignores other events. It is declared
    // after heard, so it stops observing before the list it writes to is destroyed.
    const atlas::AnnouncementObserver observer (
        [&] (juce::Component& c, juce::AccessibilityEvent event)
        {
            if (event != juce::AccessibilityEvent::rowSelectionChanged)
                return;
            auto* handler = c.getAccessibilityHandler();
            heard.push_back (handler != nullptr ? handler->getTitle().toStdString() : "(no handler)");
        });

    struct Case
    {
        int key;
        const char* selected;
        bool announced;
    };
    // The cases build on one another, each starting where the last one ended. The second "Echo" is
    // already the last preset, so nothing moves and nothing may be announced.
    const Case cases[] {
        { juce::KeyPress::downKey, "Beam", true },     { juce::KeyPress::downKey, "Cove", true },
        { juce::KeyPress::downKey, "Dusk", true }, // past the heading
        { juce::KeyPress::pageDownKey, "Echo", true }, { juce::KeyPress::downKey, "Echo", false },
        { juce::KeyPress::pageUpKey, "Air", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::KeyPress (c.key).getTextDescription() + " to " + c.selected);
        heard.clear();
        press (c.key);
        EXPECT_EQ (selectedRowTitles(), Titles { c.selected });
        EXPECT_EQ (heard, c.announced ? Titles { c.selected } : Titles {});
    }

    // Typing moves the selection off a preset the search leaves out, though the list box may keep
    // the same row; a search that keeps it leaves it be.
    const std::pair<const char*, const char*> searches[] { { "b", "Beam, Halls" }, { "be", nullptr } };
    // The selection comes in on "Air", row 1. Searching for "b" leaves a heading and "Beam", which
    // is now row 1 as well, so the row number stays the same while the preset changes and must
    // still be announced. "be" keeps "Beam", so nothing is heard.
    for (const auto& [search, moved] : searches)
    {
        SCOPED_TRACE (search);
        heard.clear();
        type (search);
        EXPECT_EQ (selectedRowTitles(), Titles { "Beam, Halls" });
        EXPECT_EQ (heard, moved != nullptr ? Titles { moved } : Titles {});
    }
    EXPECT_EQ (manager().getCurrentPresetName(), "Default");
}

TEST_F (PresetBrowserOnScreen, RowsTellHeadingsTheCurrentPresetAndFavourites)
{
    makeProduct();
    manager().setFavourite (entryNamed ("Cove"), true);
    // Loading "Beam" before the panel opens lets one list show a heading, a favourite, the current
    // preset and plain rows together.
    manager().loadPreset (entryNamed ("Beam"));
    openBrowser();
    EXPECT_EQ (rowTitles(), (Titles { "Favourites, heading", "Cove, favourite", "Halls, heading", "Air",
                                      "Beam, current", "Cove, favourite", "Rooms, heading", "Dusk", "Echo" }));

    // Found by a search, a row no longer sits under its category's heading: it says the category.
    type ("halls");
    // "halls" matches the category, not the names. "Cove" now appears once, ahead of the others as
    // a favourite, so the heading counts three presets.
    EXPECT_EQ (rowTitles(),
               (Titles { "3 presets, heading", "Cove, Halls, favourite", "Air, Halls", "Beam, Halls, current" }));
}

TEST_F (PresetBrowserOnScreen, AScreenReadersPressOnARowLoadsItAndLeavesThePanelOpen)
{
    struct Case
    {
        const char* name;
        int row;
        bool panelEnabled;
        std::string current;
        Titles selected;
    };
    // Row 3 is "Cove" and row 4 the "Rooms" heading. After a press on the heading no row reports
    // itself as selected, and with the panel disabled the press loads nothing.
    const Case cases[] {
        { "a preset", 3, true, "Cove", { "Cove, current" } },
        { "a heading", 4, true, "Default", {} },
        { "a preset while the panel is disabled", 3, false, "Default", {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        open();
        ASSERT_EQ (shownRows(), juce::StringArray ({ "# Halls", "Air", "Beam", "Cove", "# Rooms", "Dusk", "Echo" }));
        browser->setEnabled (c.panelEnabled);
        pressRow (c.row);
        EXPECT_EQ (manager().getCurrentPresetName().toStdString(), c.current);
        if (c.panelEnabled)
        {
            EXPECT_EQ (selectedRowTitles(), c.selected);
        }
        EXPECT_EQ (closes, 0);
        discard();
    }
}

TEST_F (PresetBrowserOnScreen, KeysRefuseAScreenReadersPressWhileDisabled)
{
    open();
    // Sets things up so that any key that did act would show: Default or Init would change the
    // name from "Dusk", Revert would put 0.9 back to 0.4, and Save would raise the count of
    // closes.
    manager().loadPreset (entryNamed ("Dusk"));
    moveAmount (0.9f);
    deliverPostedMessages();
    for (auto* key :
         { browser->defaultKey.get(), browser->initKey.get(), browser->revertKey.get(), browser->saveKey.get() })
    {
        SCOPED_TRACE (key->label);
        key->setEnabled (false);
        auto* handler = key->getAccessibilityHandler();
        ASSERT_NE (handler, nullptr);
        handler->getActions().invoke (juce::AccessibilityActionType::press);
        EXPECT_EQ (manager().getCurrentPresetName(), "Dusk");
        EXPECT_NEAR (processor->getValueTreeState().getParameter ("amount")->getValue(), 0.9f, 1.0e-6f);
        EXPECT_EQ (closes, 0);
    }
}

TEST_F (PresetBrowserOnScreen, ClicksOnKeysAndRowsLeaveTheKeyboardToTheSearchField)
{
    makeProduct();
    moveAmount (0.9f); // something for Revert to revert
    openBrowser();
    ASSERT_TRUE (giveTheSearchFieldTheKeyboard()) << "the window never got the keyboard";

    struct Case
    {
        const char* name;
        // A function rather than a reference, because typing refills the list and the row has to
        // be looked up just before the click.
        std::function<juce::Component&()> target;
        std::function<bool()> clickWentIn;
    };
    // The name is captured by value, since the returned check runs after this call has ended.
    const auto current = [&] (const char* name)
    { return [&, name] { return manager().getCurrentPresetName() == name; }; };
    // The order matters. Revert comes first, while there is an edit to undo; Init and then Default
    // each change the name, and the heading is expected to leave the "Beam" loaded by the case
    // before it.
    const Case cases[] {
        { "Revert", [&]() -> juce::Component& { return *browser->revertKey; }, [&] { return ! manager().isEdited(); } },
        { "Init", [&]() -> juce::Component& { return *browser->initKey; }, current ("Init") },
        { "Default", [&]() -> juce::Component& { return *browser->defaultKey; }, current ("Default") },
        { "a preset row", [&]() -> juce::Component& { return *rowComponent (2); }, current ("Beam") },
        { "a heading", [&]() -> juce::Component& { return *rowComponent (0); }, current ("Beam") },
    };
    ASSERT_TRUE (browser->revertKey->isEnabled());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Clears the "b" typed in the previous case. With that filter still on, the list would
        // hold two rows and row 2 would not exist.
        type ("");
        auto& target = c.target();
        // An x of 10 keeps the click on a preset row well to the left of its star zone, so it
        // loads the preset instead of toggling the favourite.
        clickThroughTheWindow (target, target.getLocalBounds().getCentre().withX (10));
        EXPECT_TRUE (c.clickWentIn());
        EXPECT_TRUE (browser->searchBox->hasKeyboardFocus (false));
        typeThroughTheWindow ('b');
        EXPECT_EQ (browser->searchBox->getText(), "b");
        EXPECT_EQ (shownRows().joinIntoString (", "), "# 1 preset, Beam") << "typing filters";
    }
}
