#pragma once

#include "atlas/gui/Control.h"
#include "atlas/processor/AtlasProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace atlas
{
/** The panel that drops down below the header's preset field: a search field, the presets grouped
    under headings, and the keys "Default", "Init", "Revert", "Save..." and "More...". Typing filters,
    the arrow keys move the list's selection, Return loads it and closes; a click on a row, or a
    screen reader's press, loads it and leaves the panel open, a click on its star toggles the
    favourite. Headings never hold the selection. Everything it does to presets goes through the
    processor's preset manager. Its owner closes it when asked through onClose. */
class PresetBrowser : public juce::Component, public juce::ChangeListener, public juce::ListBoxModel
{
public:
    /** The search field; it hands the list's navigation keys to the panel. */
    class SearchBox : public juce::TextEditor
    {
    public:
        std::function<void (int rows)> onMove;
        std::function<void()> onEnter, onEscape;

        bool keyPressed (const juce::KeyPress&) override;
    };

    /** One of the text keys along the bottom; it fires on release inside it, on Return or Space,
        and by a screen reader's press, when enabled. */
    class Key : public Control
    {
    public:
        Key (const juce::String& label, const juce::String& help, std::function<void()> onClick);

        std::function<void()> onClick;
        juce::String label;
        bool hover = false;

        void press();

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        bool keyPressed (const juce::KeyPress&) override;
        void paint (juce::Graphics&) override;
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    };

    /** The More menu's item ids. */
    enum MenuItem
    {
        toggleFavouriteItem = 1,
        renameItem,
        deleteItem,
        useAsDefaultItem,
        resetDefaultItem,
        showFolderItem
    };

    /** Clicks on the anchor (the field that opens the panel) do not count as clicks outside. */
    PresetBrowser (AtlasProcessor& processor, juce::Component& anchor);
    ~PresetBrowser() override;

    /** What Tab walks inside the panel, which keeps the keyboard while it is open: the search
        field, then the keys that are enabled. */
    std::vector<juce::Component*> focusOrder();

    /** Rebuilds the rows for the search text and takes the Revert key's state. */
    void refresh();
    /** Moves the selection by a number of preset rows, without wrapping or loading. */
    void moveSelection (int delta);
    /** The entry index of the selected row's preset, or -1. */
    int selectedEntry() const;
    /** Selects the first row showing the entry; nothing for -1 or an entry not listed. */
    void selectEntry (int entryIndex);
    /** Opens the More menu on the "More..." key. */
    void showActionsMenu();
    /** The More menu for the current preset, as showActionsMenu shows it. */
    juce::PopupMenu buildActionsMenu();
    /** What choosing a More menu item does, for the entry that was current when the menu opened. */
    void runAction (int itemId, int entryIndex);

    // juce::ListBoxModel
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    juce::MouseCursor getMouseCursorForRow (int row) override;
    /** What a screen reader reads for a row: a heading as such, a preset with its category while
        searching (no heading shows it then), and whether it is current and a favourite. */
    juce::String getNameForRow (int row) override;
    juce::Component* refreshComponentForRow (int row, bool isRowSelected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;
    /** Reached by a screen reader's press on a row, which selects the row first. */
    void returnKeyPressed (int lastRowSelected) override;

    // juce::Component; mouseDown also receives every click in the program, to close on one outside.
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    //==============================================================================
    std::function<void()> onClose;
    std::function<void()> onSave;
    std::function<void (int entryIndex)> onRename;

    AtlasProcessor& processor;
    juce::Component* anchor;
    std::vector<PresetManager::Row> rows;
    int hover = -1; ///< entry index of the row under the mouse
    bool menuOpen = false;
    std::unique_ptr<SearchBox> searchBox;
    juce::ListBox list;
    std::unique_ptr<Key> defaultKey, initKey, revertKey, saveKey, moreKey;

private:
    PresetManager& presets() { return processor.getPresetManager(); }
    bool isPresetRow (int row) const;
    /** The first row showing the entry, or -1. */
    int rowOfEntry (int entryIndex) const;
    bool isSearching() const;
    bool comesFromList (const juce::MouseEvent&) const;
    /** Puts the selection on a row (-1: none), scrolled into view first so that its announcement
        comes from a row on screen. */
    void showSelection (int row);
    void announceSelection();
    void close();
    void updateRevertKey();
    void paintHeading (juce::Graphics&, const juce::String& heading, int width, int height);
    void paintPreset (juce::Graphics&, int entryIndex, bool isSelected, int width, int height);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};
} // namespace atlas
