/*
 * Turns the preset manager's entries and the search text into list rows, and turns clicks, keys
 * and menu choices back into calls on the manager. refresh() is the hub: the constructor, edits of
 * the search text and the manager's change messages run it, and it rebuilds rows, restores the
 * selection and sets the Revert key. Two kinds of index are in play: a row number points into
 * rows, an entry index into the manager's entries, and isPresetRow() tells whether a row has an
 * entry to cross over to. Code here sets a selection through showSelection(), and the list answers
 * through selectedRowsChanged(), which announces it.
 */
#include "atlas/gui/shell/PresetBrowser.h"

#include "atlas/gui/Announce.h"
#include "atlas/gui/Drawing.h"
#include "atlas/gui/FocusOrder.h"
#include "atlas/gui/Fonts.h"
#include "atlas/gui/Help.h"
#include "atlas/gui/Palette.h"
#include "atlas/gui/PressHandler.h"

#include <algorithm>
#include <cmath>

namespace atlas
{
namespace
{
// Page Up and Page Down move by this fixed number of presets, whatever the list's height; headings
// passed on the way are not counted.
constexpr int rowsPerPage = 8;
constexpr int starZoneWidth = 30; // a click this close to a row's right edge is meant for the star

/** Lies over a heading's row and takes its clicks, so that a click on a heading selects nothing.
    A screen reader reads the row beneath it, so it is left out of the accessibility tree. */
class HeadingCover : public juce::Component
{
public:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return createIgnoredAccessibilityHandler (*this);
    }
};
} // namespace

//==============================================================================
bool PresetBrowser::SearchBox::keyPressed (const juce::KeyPress& key)
{
    // Both helpers report the key as used even when no callback is set, so a navigation key never
    // falls through to the text editor, where it would act on the caret or the text.
    const auto call = [] (const std::function<void()>& callback)
    {
        if (callback)
            callback();
        return true;
    };
    const auto move = [this] (int rows)
    {
        if (onMove)
            onMove (rows);
        return true;
    };

    if (key.isKeyCode (juce::KeyPress::returnKey))
        return call (onEnter);
    if (key.isKeyCode (juce::KeyPress::escapeKey))
        return call (onEscape);
    if (key.isKeyCode (juce::KeyPress::pageUpKey))
        return move (-rowsPerPage);
    if (key.isKeyCode (juce::KeyPress::pageDownKey))
        return move (rowsPerPage);
    if (key.isKeyCode (juce::KeyPress::upKey))
        return move (-1);
    if (key.isKeyCode (juce::KeyPress::downKey))
        return move (1);
    // Typed characters, Left, Right and the rest stay with the editor; an edit of the text comes
    // back to the panel through onTextChange.
    return juce::TextEditor::keyPressed (key);
}

//==============================================================================
PresetBrowser::Key::Key (const juce::String& text, const juce::String& help, std::function<void()> action)
    : onClick (std::move (action)),
      label (text)
{
    setTitle (label);
    setHelp (*this, help);
}

void PresetBrowser::Key::press()
{
    // Mouse, keyboard and screen reader all end here, so this one test keeps a disabled key from
    // firing by any of them.
    if (isEnabled() && onClick)
        onClick();
}

void PresetBrowser::Key::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void PresetBrowser::Key::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void PresetBrowser::Key::mouseUp (const juce::MouseEvent& e)
{
    // JUCE sends the release to the component the press began on, wherever the mouse is by then.
    // Dragging off the key before letting go therefore cancels the press.
    if (getLocalBounds().contains (e.getEventRelativeTo (this).getPosition()))
        press();
}

bool PresetBrowser::Key::keyPressed (const juce::KeyPress& key)
{
    return pressByKey (key, [this] { press(); });
}

std::unique_ptr<juce::AccessibilityHandler> PresetBrowser::Key::createAccessibilityHandler()
{
    return pressHandler (*this, juce::AccessibilityRole::button, [this] { press(); });
}

//==============================================================================
PresetBrowser::PresetBrowser (AtlasProcessor& owner, juce::Component& anchorComponent)
    : processor (owner),
      anchor (&anchorComponent)
{
    setTitle ("Preset browser");
    setHelp (*this, "Presets: type to filter, Up/Down + Enter, click loads, star = favourite");
    // The search box keeps the keyboard while the user clicks around the panel, and Tab stays inside.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    // As a keyboard focus container the panel supplies the traverser for Tab itself, which is how
    // focusOrder() comes to decide the order.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    // Has to exist before the first refresh(), which reads its text to build the rows.
    searchBox = std::make_unique<SearchBox>();
    searchBox->setMultiLine (false);
    searchBox->setTextToShowWhenEmpty ("Search presets...", palette().textFaint);
    searchBox->setFont (uiFont (14.0f, 0));
    searchBox->setTitle ("Search presets");
    searchBox->onMove = [this] (int rowCount) { moveSelection (rowCount); };
    // Return closes the panel even when nothing is selected, for instance when the search matches
    // no preset; it then loads nothing.
    searchBox->onEnter = [this]
    {
        if (const auto entry = selectedEntry(); entry >= 0)
            presets().loadPreset (entry);
        close();
    };
    searchBox->onEscape = [this] { close(); };
    searchBox->onTextChange = [this] { refresh(); };
    addAndMakeVisible (*searchBox);

    // rows is still empty here, so the list starts with no rows; the refresh() at the end of the
    // constructor fills it.
    list.setModel (this);
    list.setTitle ("Presets");
    list.setRowHeight (28);
    list.setOutlineThickness (0);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.getViewport()->setScrollBarThickness (8);
    list.setWantsKeyboardFocus (false);
    list.setMouseClickGrabsKeyboardFocus (false);
    list.addMouseListener (this, true); // for the hovered row
    addAndMakeVisible (list);

    defaultKey = std::make_unique<Key> ("Default", "Default: your starting point (Init until you set one)",
                                        [this] { presets().loadDefault(); });
    initKey =
        std::make_unique<Key> ("Init", "Init: every parameter at its factory value", [this] { presets().loadInit(); });
    revertKey = std::make_unique<Key> ("Revert", "Revert: discard edits and reload the loaded preset",
                                       [this] { presets().revert(); });
    saveKey = std::make_unique<Key> ("Save...", "Save: store the current settings as a user preset",
                                     [this]
                                     {
                                         close();
                                         if (onSave)
                                             onSave();
                                     });
    moreKey = std::make_unique<Key> ("More...", "More: favourite, rename, delete, default, presets folder",
                                     [this] { showActionsMenu(); });
    for (auto* key : { defaultKey.get(), initKey.get(), revertKey.get(), saveKey.get(), moreKey.get() })
        addAndMakeVisible (key);

    // Files added or removed outside the program show up each time the panel opens.
    auto& manager = presets();
    // Rescanned before refresh() below, so that the first rows are already built from the files
    // now on disk.
    manager.rescan();
    manager.addChangeListener (this);
    juce::Desktop::getInstance().addGlobalMouseListener (this);
    // Comes last because it uses the search box, the list and, through updateRevertKey(), the
    // Revert key, which must all have been made.
    refresh();
}

PresetBrowser::~PresetBrowser()
{
    // The desktop and the preset manager keep plain pointers to their listeners and live on after
    // the panel, so both registrations must end here.
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    presets().removeChangeListener (this);
    // The list is a member and is destroyed only after this body has run; without a model it can
    // no longer call back into a panel that is being taken apart.
    list.setModel (nullptr);
}

//==============================================================================
bool PresetBrowser::isPresetRow (int row) const
{
    // Refuses -1 and numbers past the end as well as headings, so callers can pass the list's
    // selected row or a row under the mouse unchecked, and may index rows once this returns true.
    return row >= 0 && row < (int) rows.size() && ! rows[(size_t) row].isHeader;
}

int PresetBrowser::rowOfEntry (int entryIndex) const
{
    // A favourite can have two rows; the scan runs from the top, so the upper one is found.
    for (int row = 0; row < (int) rows.size(); ++row)
        if (isPresetRow (row) && rows[(size_t) row].entryIndex == entryIndex)
            return row;
    return -1;
}

// A search text of nothing but spaces counts as no search.
bool PresetBrowser::isSearching() const { return searchBox->getText().trim().isNotEmpty(); }

void PresetBrowser::close()
{
    if (onClose)
        onClose();
}

void PresetBrowser::changeListenerCallback (juce::ChangeBroadcaster*) { refresh(); }

void PresetBrowser::refresh()
{
    auto& manager = presets();
    // Row and entry are both read before rows is replaced: selectedEntry() looks the selected row
    // up in rows, and with the new rows it would name whatever preset now stands there.
    const auto previousRow = list.getSelectedRow();
    const auto previousEntry = selectedEntry();
    rows = manager.buildRows (searchBox->getText());
    // The list takes the new row count and drops a selection that lies past the new end.
    list.updateContent();

    // The selection stays with its preset (on the same one of a favourite's two rows while that
    // still shows it), else goes to the current preset, else to the first.
    auto row = isPresetRow (previousRow) && rows[(size_t) previousRow].entryIndex == previousEntry
                   ? previousRow
                   : rowOfEntry (previousEntry);
    if (row < 0)
        row = rowOfEntry (manager.getCurrentIndex());
    // With a heading in row 0 and presets from row 1 on, this gives 1. With no preset at all it
    // gives rows.size(), which isPresetRow() turns into "no selection" below; the list cannot have
    // that row selected after updateContent(), so the comparison below does not read rows out of
    // range.
    if (row < 0)
        row = (int) (std::find_if (rows.begin(), rows.end(), [] (const auto& line) { return ! line.isHeader; })
                     - rows.begin());

    // The rows may have shifted under a resting mouse, so no row is shown as hovered until the
    // mouse next moves.
    hover = -1;
    // The list box says nothing of a row that stays selected, though after a search another
    // preset may show there.
    const auto sameRowNewPreset = list.isRowSelected (row) && rows[(size_t) row].entryIndex != previousEntry;
    // sameRowNewPreset is worked out before this call, because afterwards the row is selected in
    // either case. Say entry 7 was selected in row 1 and a search puts entry 3 there: row 1 stays
    // selected, the list reports no change, and the announcement has to be made by hand.
    showSelection (isPresetRow (row) ? row : -1);
    if (sameRowNewPreset)
        announceSelection();
    // A change message can alter what rows show, such as the favourite star or the current preset,
    // while their number and the selection stay the same; the list is therefore repainted each
    // time.
    list.repaint();
    updateRevertKey();
}

void PresetBrowser::updateRevertKey()
{
    const auto edited = presets().isEdited();
    // refresh() runs for each edit of the search text, mostly with the edited state unchanged, and
    // then the key is left alone.
    if (revertKey->isEnabled() == edited)
        return;
    revertKey->setEnabled (edited);
    revertKey->setMouseCursor (edited ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void PresetBrowser::moveSelection (int delta)
{
    // The move is counted in presets, not rows. With headings in rows 0 and 3 and presets in 1, 2
    // and 4, this holds {1, 2, 4}, and Down from row 2 goes to row 4, past the heading.
    std::vector<int> presetRows;
    for (int row = 0; row < (int) rows.size(); ++row)
        if (isPresetRow (row))
            presetRows.push_back (row);
    const auto count = (int) presetRows.size();
    // The clamp below needs at least one preset row for its range 0 to count - 1 to hold a valid
    // index.
    if (count == 0)
        return;

    const auto found = std::find (presetRows.begin(), presetRows.end(), list.getSelectedRow());
    // From no selection, Down picks the first preset and Up the last.
    const auto position = found != presetRows.end() ? (int) (found - presetRows.begin()) : (delta <= 0 ? count : -1);

    // The clamp stops the move at either end. With 3 presets, Page Down from position 1 aims at 9
    // and lands on 2. From no selection, Down gives -1 + 1 = 0 and Up gives 3 - 1 = 2.
    showSelection (presetRows[(size_t) juce::jlimit (0, count - 1, position + delta)]);
    // hover names an entry, not a place on screen, so its highlight would travel with the preset
    // if the list scrolled away from under the mouse.
    hover = -1;
    list.repaint();
}

int PresetBrowser::selectedEntry() const
{
    const auto row = list.getSelectedRow();
    return isPresetRow (row) ? rows[(size_t) row].entryIndex : -1;
}

void PresetBrowser::selectEntry (int entryIndex) { showSelection (rowOfEntry (entryIndex)); }

void PresetBrowser::showSelection (int row)
{
    if (row < 0)
    {
        list.deselectAllRows();
        return;
    }
    // Scrolled only as far as shows the row: the list box's own scrolling brings a row selected
    // far below to the top, a jump on Page Down.
    list.scrollToEnsureRowIsOnscreen (row);
    // The true switches off the list's own scrolling. If the selection changes, this leads
    // straight into selectedRowsChanged() and its announcement, which needs the row to have a
    // component on screen, hence the scrolling first.
    list.selectRow (row, true);
}

void PresetBrowser::selectedRowsChanged (int row)
{
    // A screen reader's focus or press on a heading selects its row: headings hold no selection,
    // and a press that follows finds nothing to load.
    if (row >= 0 && ! isPresetRow (row))
    {
        // This calls selectedRowsChanged() once more, now with -1; that passes the test above and
        // ends in announceSelection(), which finds no selected row and returns.
        list.deselectAllRows();
        return;
    }
    announceSelection();
}

void PresetBrowser::announceSelection()
{
    // The list box tells the list itself; UI Automation hears of an item's selection from the item.
    const auto row = list.getSelectedRow();
    if (row < 0)
        return;
    // The list has components only for rows in or near the visible part and reuses them as it
    // scrolls, so the one now showing the row is looked up each time. A row without a component is
    // not announced.
    for (auto* rowComponent : list.getViewport()->getViewedComponent()->getChildren())
        if (list.getRowNumberOfComponent (rowComponent) == row)
            announce (*rowComponent, juce::AccessibilityEvent::rowSelectionChanged);
}

std::vector<juce::Component*> PresetBrowser::focusOrder()
{
    // The list is left out because it takes no keyboard focus; its selection is moved from the
    // search box, or from the panel's keyPressed() while one of the keys has the focus.
    return { searchBox.get(), defaultKey.get(), initKey.get(), revertKey.get(), saveKey.get(), moreKey.get() };
}

std::unique_ptr<juce::ComponentTraverser> PresetBrowser::createKeyboardFocusTraverser()
{
    // The traverser is an object of its own, so it holds a safe pointer and offers an empty order
    // once the panel is gone.
    return std::make_unique<OrderedFocusTraverser> (
        [safe = juce::Component::SafePointer<PresetBrowser> (this)]
        { return safe != nullptr ? safe->focusOrder() : std::vector<juce::Component*>(); });
}

bool PresetBrowser::keyPressed (const juce::KeyPress& key)
{
    // Reached from the keys: the search field handles its own.
    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        close();
        return true;
    }
    if (key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::downKey))
    {
        moveSelection (key.isKeyCode (juce::KeyPress::upKey) ? -1 : 1);
        return true;
    }
    return false;
}

//==============================================================================
juce::PopupMenu PresetBrowser::buildActionsMenu()
{
    auto& manager = presets();
    const auto index = manager.getCurrentIndex();
    const auto name = manager.getCurrentPresetName();
    const auto quoted = "\"" + name + "\"";

    juce::PopupMenu menu;
    // Without a current preset in the list, for instance at index -1, the menu offers only the
    // items about the default and the folder.
    if (index >= 0 && index < (int) manager.getEntries().size())
    {
        menu.addItem (toggleFavouriteItem, manager.isFavourite (index) ? "Remove " + quoted + " from favourites"
                                                                       : "Add " + quoted + " to favourites");
        // Factory presets can be made favourites but not renamed or deleted, so these two items
        // are for the user's own presets.
        if (! manager.getEntries()[(size_t) index].isFactory)
        {
            menu.addItem (renameItem, "Rename " + quoted + "...");
            menu.addItem (deleteItem, "Delete " + quoted + " (to Recycle Bin)");
        }
    }
    menu.addSeparator(); // dropped by JUCE when nothing precedes it
    menu.addItem (useAsDefaultItem, "Use current settings as Default");
    if (manager.hasDefaultPreset())
        menu.addItem (resetDefaultItem, "Reset Default to Init");
    menu.addItem (showFolderItem, "Show presets folder");
    return menu;
}

void PresetBrowser::showActionsMenu()
{
    // Set while the menu is up so that mouseDown() ignores clicks in that time.
    menuOpen = true;
    // The call returns at once and the choice arrives later, when the panel may be gone, hence the
    // safe pointer. The index is taken now so that the action applies to the preset the menu items
    // name, even if another becomes current in the meantime.
    buildActionsMenu().showMenuAsync (
        juce::PopupMenu::Options().withTargetComponent (moreKey.get()),
        [safe = juce::Component::SafePointer<PresetBrowser> (this), index = presets().getCurrentIndex()] (int chosen)
        {
            if (safe == nullptr)
                return;
            // Cleared on a dismissal too, which arrives as 0; otherwise clicks outside would no
            // longer close the panel.
            safe->menuOpen = false;
            safe->runAction (chosen, index);
        });
}

void PresetBrowser::runAction (int itemId, int entryIndex)
{
    auto& manager = presets();
    switch (itemId)
    {
        case toggleFavouriteItem: manager.setFavourite (entryIndex, ! manager.isFavourite (entryIndex)); break;
        case renameItem:
            close();
            if (onRename)
                onRename (entryIndex);
            break;
        case deleteItem: manager.deletePreset (entryIndex); break;
        case useAsDefaultItem:
            // The order matters: loading first would replace the current settings with the old
            // default, and that would then be saved.
            manager.saveCurrentAsDefault();
            manager.loadDefault();
            break;
        case resetDefaultItem: manager.resetDefaultToInit(); break;
        case showFolderItem:
        {
            const auto folder = manager.getPresetsFolder();
            // Makes sure there is a folder to open; one that already exists is left as it is.
            folder.createDirectory();
            folder.startAsProcess();
            break;
        }
        default: break; // dismissed
    }
}

//==============================================================================
int PresetBrowser::getNumRows() { return (int) rows.size(); }

juce::String PresetBrowser::getNameForRow (int row)
{
    if (row < 0 || row >= (int) rows.size())
        return {};
    const auto& line = rows[(size_t) row];
    if (line.isHeader)
        return line.text + ", heading";

    auto& manager = presets();
    const auto entry = line.entryIndex;
    if (entry >= (int) manager.getEntries().size()) // the rows may trail a rescan
        return line.text;
    // The parts are joined with commas. While searching, a loaded favourite named Glow in the
    // category Pads is read as "Glow, Pads, current, favourite"; with no search the category is
    // left out.
    juce::StringArray said { line.text };
    if (isSearching())
        said.add (PresetManager::getCategoryOf (manager.getEntries()[(size_t) entry]));
    if (entry == manager.getCurrentIndex())
        said.add ("current");
    if (manager.isFavourite (entry))
        said.add ("favourite");
    return said.joinIntoString (", ");
}

juce::Component* PresetBrowser::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    // The list hands over ownership of the component the row had before, so it must be returned or
    // deleted. Holding it here deletes it on the early return, as when a heading's row component
    // is reused for a preset.
    std::unique_ptr<juce::Component> cover (existing);
    // The range is checked because the list may also ask about rows past the end, whose leftover
    // component has to go as well.
    const auto isHeading = row >= 0 && row < (int) rows.size() && rows[(size_t) row].isHeader;
    if (! isHeading)
        return nullptr;
    // A cover carries nothing of its row, so one that is already there serves any heading.
    if (dynamic_cast<HeadingCover*> (cover.get()) == nullptr)
        cover = std::make_unique<HeadingCover>();
    return cover.release();
}

juce::MouseCursor PresetBrowser::getMouseCursorForRow (int row)
{
    return isPresetRow (row) ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor;
}

void PresetBrowser::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    // The list box has selected the row already.
    if (! isPresetRow (row))
        return;
    const auto entry = rows[(size_t) row].entryIndex;
    auto& manager = presets();
    // The position is measured within the row. In a row 300 pixels wide, a click at x = 269 loads
    // the preset and one at 270 toggles the favourite.
    if (e.x < list.getVisibleRowWidth() - starZoneWidth)
        manager.loadPreset (entry);
    else
        manager.setFavourite (entry, ! manager.isFavourite (entry));
    list.repaint();
}

void PresetBrowser::returnKeyPressed (int row)
{
    // Loads as a click does and leaves the panel open; a disabled panel refuses it as it refuses clicks.
    if (isPresetRow (row) && list.isEnabled())
        presets().loadPreset (rows[(size_t) row].entryIndex);
}

void PresetBrowser::resized()
{
    auto area = getLocalBounds().reduced (10);
    // The 24 is the four gaps of 6 pixels between five keys. At an inner width of 374 each key
    // gets (374 - 24) / 5 = 70, and 5 * 70 + 24 fills the row exactly; other widths leave up to 4
    // pixels at the right.
    const auto keyWidth = juce::jmax (0, (area.getWidth() - 24) / 5);

    searchBox->setBounds (area.removeFromTop (32));
    area.removeFromTop (8);
    const auto keyRow = area.removeFromBottom (28);
    area.removeFromBottom (8);
    list.setBounds (area);
    // Rows scrolled into view before the list had a height are placed again, from the top.
    list.getViewport()->setViewPosition (0, 0);
    // The reset above would otherwise leave a selected row further down out of view.
    if (const auto row = list.getSelectedRow(); row >= 0)
        list.scrollToEnsureRowIsOnscreen (row);

    auto x = keyRow.getX();
    for (auto* key : { defaultKey.get(), initKey.get(), revertKey.get(), saveKey.get(), moreKey.get() })
    {
        key->setBounds (x, keyRow.getY(), keyWidth, keyRow.getHeight());
        x += keyWidth + 6;
    }
}

//==============================================================================
bool PresetBrowser::comesFromList (const juce::MouseEvent& e) const
{
    // The panel hears its own mouse events, those of the list and its children, and, as a global
    // listener, those of the whole program; this picks out the list's.
    return e.eventComponent != nullptr && (e.eventComponent == &list || list.isParentOf (e.eventComponent));
}

void PresetBrowser::mouseMove (const juce::MouseEvent& e)
{
    if (! comesFromList (e))
        return;
    // The event is relative to whichever row or child it came from, while the row lookup needs
    // list coordinates.
    const auto at = e.getEventRelativeTo (&list).getPosition();
    if (! list.getLocalBounds().contains (at))
        return;
    const auto row = list.getRowContainingPosition (at.x, at.y);
    const auto entry = isPresetRow (row) ? rows[(size_t) row].entryIndex : -1;
    // Repaints only when the entry changes, so moves within one row cost nothing, nor does the
    // same move arriving a second time through the global listener. Headings and empty space count
    // as -1.
    if (entry != hover)
    {
        hover = entry;
        list.repaint();
    }
}

void PresetBrowser::mouseExit (const juce::MouseEvent& e)
{
    // Going from one row to the next clears the highlight here, and the following move sets it for
    // the new row.
    if (comesFromList (e) && hover != -1)
    {
        hover = -1;
        list.repaint();
    }
}

void PresetBrowser::mouseDown (const juce::MouseEvent& e)
{
    // A click that dismisses the More menu must not close the panel behind it.
    if (menuOpen)
        return;
    auto* clicked = e.eventComponent;
    if (clicked == nullptr || clicked == this || isParentOf (clicked))
        return;
    // If the panel closed here as well, the anchor's own handling of the click could find it
    // closed and open it again.
    if (anchor != nullptr && (clicked == anchor || anchor->isParentOf (clicked)))
        return; // the anchor toggles the panel itself
    // Clicks in other windows (a plug-in host's, say) leave the panel open.
    if (clicked->getTopLevelComponent() == getTopLevelComponent())
        close();
}
} // namespace atlas
