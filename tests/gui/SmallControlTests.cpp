/*
 * Drives the toggle chip, icon button, glass dropdown and pearl key by calling their mouse, key,
 * paint and accessibility methods directly, with no window on screen. Callbacks wired by each test
 * count or record what a control did, and the expectations compare those records with the
 * control's own state. Tests that need a real parameter or undo history build an EmberProcessor
 * and attach the control to it. Keys follow a protocol: keyStateChanged (false) stands for the
 * release, and it has to come between two presses that should both count. The palette is shared by
 * the whole process, so tests that depend on a skin change it through a scope object that restores
 * it.
 */
#include "atlas/gui/Drawing.h"
#include "atlas/gui/Fonts.h"
#include "atlas/gui/Help.h"
#include "atlas/gui/IconButton.h"
#include "atlas/gui/Palette.h"
#include "atlas/gui/ToggleChip.h"
#include "atlas/gui/onyx/GlassDropdown.h"
#include "atlas/gui/onyx/PearlKey.h"
#include "ember/plugin/EmberProcessor.h"
#include "tools/common/MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
using tundra::mouseEventAt;

juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods = {})
{
    return mouseEventAt (component, position, mods);
}

const juce::KeyPress returnKey (juce::KeyPress::returnKey);
// The modifiers of a mouse event also carry the button that is down, so Alt has to be combined
// with the left button to make an Alt-click.
const juce::ModifierKeys altLeft (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);

/** Press inside, release where the case says. */
void click (juce::Component& component, juce::Point<float> release, juce::ModifierKeys mods = left)
{
    // The press lies at (10, 10), inside the 80 by 24 chips and the 28 by 28 buttons clicked this
    // way, so a case varies only the release. Both handlers are called straight on the control,
    // which therefore has to reject a release outside its bounds by itself.
    component.mouseDown (mouseAt (component, { 10.0f, 10.0f }, mods));
    component.mouseUp (mouseAt (component, release, mods));
}

/** Paints in one skin and gives the process-wide palette back afterwards. */
struct SkinScope
{
    // Members are initialised before the constructor's body runs, so `saved` already holds the old
    // palette when the skin changes, although it is declared last. Its accent is passed on, which
    // keeps the accent and changes only the skin.
    explicit SkinScope (atlas::Skin skin) { atlas::applySkin (skin, saved.accent); }
    ~SkinScope() { atlas::palette() = saved; }
    // A copy and not a reference: a reference would follow applySkin, and the destructor would
    // then have nothing old to restore.
    const atlas::Palette saved = atlas::palette();
};

/** Counts gestures on a parameter. */
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    // The parameter keeps a pointer to this listener until the destructor removes it, so a counter
    // has to go out of scope before its parameter does.
    explicit GestureCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureCounter() override { parameter.removeListener (this); }
    void parameterValueChanged (int, float) override {}
    // The conditional yields one of the two counters itself, not a copy, so the increment lands in
    // the member. One complete gesture leaves both at 1; unequal counts mean a gesture was left
    // open or closed twice.
    void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }

    juce::AudioProcessorParameter& parameter;
    int begins = 0, ends = 0;
};

TEST (ToggleChip, ClicksToggleOnlyWhenTheyShould)
{
    struct Case
    {
        const char* name;
        juce::Point<float> release;
        juce::ModifierKeys mods;
        bool enabled, altHandler;
        int toggles, altClicks;
    };
    // With a chip of 80 by 24, x = 120 is past the right edge and y = -3 is just above the top,
    // while (20, 10) is inside. An Alt-click goes to the Alt handler if there is one and otherwise
    // toggles like a plain click, so no row expects both counts to rise.
    const Case cases[] {
        { "plain click", { 20, 10 }, left, true, false, 1, 0 },
        { "released outside", { 120, 10 }, left, true, false, 0, 0 },
        { "released above", { 20, -3 }, left, true, true, 0, 0 },
        { "alt without handler", { 20, 10 }, altLeft, true, false, 1, 0 },
        { "alt with handler", { 20, 10 }, altLeft, true, true, 0, 1 },
        { "disabled", { 20, 10 }, left, false, true, 0, 0 },
    };
    for (const auto& c : cases)
    {
        // Null for the parameter and the undo manager leaves the chip on its own, holding its
        // state itself. A new chip per case starts off, which is why being on can be compared with
        // exactly one toggle below.
        atlas::ToggleChip chip ("Delta", nullptr, nullptr);
        chip.setSize (80, 24);
        chip.setEnabled (c.enabled);
        int toggles = 0, altClicks = 0;
        chip.onToggle = [&] (bool) { ++toggles; };
        if (c.altHandler)
            chip.onAltClick = [&] { ++altClicks; };

        click (chip, c.release, c.mods);
        EXPECT_EQ (toggles, c.toggles) << c.name;
        EXPECT_EQ (chip.isOn(), c.toggles == 1) << c.name;
        EXPECT_EQ (altClicks, c.altClicks) << c.name;
    }
}

TEST (ToggleChip, ReturnTogglesOnlyWhileEnabled)
{
    atlas::ToggleChip chip ("Match", nullptr, nullptr);
    chip.setSize (80, 24);
    std::vector<bool> reported;
    chip.onToggle = [&] (bool state) { reported.push_back (state); };

    EXPECT_TRUE (chip.keyPressed (returnKey));
    // Reports the release. Without it the second Return would count as a repeat of the first and
    // would not flip the chip back.
    chip.keyStateChanged (false);
    EXPECT_TRUE (chip.keyPressed (returnKey));
    chip.keyStateChanged (false);
    // An unused key is refused, so it can travel on to whoever else wants it.
    EXPECT_FALSE (chip.keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (reported, (std::vector<bool> { true, false }));

    chip.setEnabled (false);
    // The result is not checked here; what matters is that the chip stays off and that `reported`
    // still holds the two entries from before.
    chip.keyPressed (returnKey);
    EXPECT_FALSE (chip.isOn());
    EXPECT_EQ (reported.size(), 2u);
}

/** A held key repeats its press: a switch flips once per press, not once per repeat. Shift+Return
    is the keyboard's Alt-click; Ctrl, Alt and Command belong to the host and pass on. */
TEST (ToggleChip, KeysPressOncePerPressAndModifiedOnesPassOn)
{
    // One chip serves all the cases, so its on state carries over from row to row: held Return
    // turns it on and held Space turns it off again. The counters are therefore compared, not the
    // state.
    atlas::ToggleChip chip ("Bypass", nullptr, nullptr);
    chip.setSize (80, 24);
    int toggles = 0, altClicks = 0;
    chip.onToggle = [&] (bool) { ++toggles; };
    chip.onAltClick = [&] { ++altClicks; };
    using Mods = juce::ModifierKeys;
    struct Case
    {
        const char* name;
        juce::KeyPress key;
        int repeats;
        // What keyPressed returns for each repeat, not just for the first: a held Return stays
        // consumed even while its repeats do nothing.
        bool taken;
        int toggles, altClicks;
    };
    const Case cases[] {
        { "return held", returnKey, 5, true, 1, 0 },
        { "space held", juce::KeyPress (juce::KeyPress::spaceKey), 3, true, 1, 0 },
        { "shift return", juce::KeyPress (juce::KeyPress::returnKey, Mods::shiftModifier, 0), 3, true, 0, 1 },
        { "ctrl return", juce::KeyPress (juce::KeyPress::returnKey, Mods::ctrlModifier, 0), 1, false, 0, 0 },
        { "alt space", juce::KeyPress (juce::KeyPress::spaceKey, Mods::altModifier, 0), 1, false, 0, 0 },
    };
    for (const auto& c : cases)
    {
        toggles = altClicks = 0;
        for (int i = 0; i < c.repeats; ++i)
        {
            // A repeating key is reported as still down before each further press. Five rounds of
            // this for "return held" must give one toggle.
            chip.keyStateChanged (true);
            EXPECT_EQ (chip.keyPressed (c.key), c.taken) << c.name;
        }
        // The single release after the loop ends the held key, so the next case on the same chip
        // begins with a fresh press.
        chip.keyStateChanged (false);
        EXPECT_EQ (toggles, c.toggles) << c.name;
        EXPECT_EQ (altClicks, c.altClicks) << c.name;
    }
}

TEST (ToggleChip, AttachedToggleIsOneGestureAndOneUndoStep)
{
    ember::EmberProcessor processor;
    auto& freeze = *processor.getValueTreeState().getParameter ("freeze");
    auto& undo = processor.getUndoManager();
    atlas::ToggleChip chip ("Freeze", &freeze, &undo);
    chip.setSize (80, 24);
    ASSERT_FALSE (chip.isOn());
    // Drops whatever building the processor and the chip may have recorded, so that canUndo below
    // speaks of the click alone.
    undo.clearUndoHistory();

    // Listening starts after the chip is attached, so only gestures made by the click are counted.
    GestureCounter gestures (freeze);
    bool reported = false;
    chip.onToggle = [&] (bool state) { reported = state; };
    click (chip, { 20, 10 });

    EXPECT_EQ (freeze.getValue(), 1.0f);
    EXPECT_TRUE (chip.isOn());
    EXPECT_TRUE (reported);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);

    // The click must have left exactly one step: the first undo takes the value from 1 back to 0,
    // and after it nothing remains to undo. Had the click been split into two steps, the last
    // check would fail.
    ASSERT_TRUE (undo.canUndo());
    undo.undo();
    EXPECT_EQ (freeze.getValue(), 0.0f);
    EXPECT_FALSE (chip.isOn()); // follows the parameter back
    EXPECT_FALSE (undo.canUndo());
}

TEST (ToggleChip, AttachedChipStartsAtTheParameterWithoutAnimating)
{
    ember::EmberProcessor processor;
    auto& freeze = *processor.getValueTreeState().getParameter ("freeze");
    // Set before the chip exists, so the chip has to read the value while it is being built; there
    // is no later change it could react to.
    freeze.setValueNotifyingHost (1.0f);
    atlas::ToggleChip chip ("Freeze", &freeze, nullptr);
    EXPECT_TRUE (chip.isOn());

    // Painting the first frame must already show the on state: compare with a chip shown fully on.
    chip.setSize (80, 24);
    atlas::ToggleChip reference ("Freeze", nullptr, nullptr);
    reference.setSize (80, 24);
    // Puts the unattached reference straight into its final look, without a click or any time
    // passing.
    reference.setAnimationState (0.0f, 1.0f);
    // Taken before either chip is painted, so both are drawn from the same palette and their
    // pixels can be compared.
    const SkinScope skin (atlas::Skin::dark);
    const auto pixelAt = [] (juce::Component& c)
    {
        // The last argument clears the image to transparent, so the pixel read back depends on
        // what the chip paints and not on leftover memory.
        juce::Image image (juce::Image::ARGB, 80, 24, true);
        juce::Graphics g (image);
        c.paint (g);
        return image.getPixelAt (40, 2);
    };
    // The colours must match exactly. A chip still on its way from off to on would give a colour
    // in between.
    EXPECT_EQ (pixelAt (chip).getARGB(), pixelAt (reference).getARGB());

    // After construction the chip keeps following the parameter, also when the change did not come
    // from a click.
    freeze.setValueNotifyingHost (0.0f);
    EXPECT_FALSE (chip.isOn());
}

TEST (ToggleChip, DisabledChipIsDrawnAtFortyPercent)
{
    const SkinScope skin (atlas::Skin::dark);
    atlas::ToggleChip chip ("Bypass", nullptr, nullptr);
    chip.setSize (80, 24);
    // Painting onto a cleared, transparent image makes the alpha of a pixel the opacity the chip
    // itself was drawn with. Nothing behind it can hide a missing fade.
    const auto alphaAt = [&chip]
    {
        juce::Image image (juce::Image::ARGB, 80, 24, true);
        juce::Graphics g (image);
        chip.paint (g);
        return image.getPixelAt (6, 12).getFloatAlpha();
    };
    // Measured first, because the enabled look need not be fully opaque: the disabled alpha is
    // compared with 0.4 of this value, not with 0.4 itself. For an enabled alpha of 1.0, anything
    // from 0.38 to 0.42 passes, which leaves room for 8-bit rounding.
    const auto enabled = alphaAt();
    chip.setEnabled (false);
    EXPECT_NEAR (alphaAt(), 0.4f * enabled, 0.02f);
}

TEST (ToggleChip, IdealWidthFitsTheCaptionInCapitals)
{
    struct Case
    {
        atlas::Skin skin;
        // Font size and the space added around the caption, with and without an icon. The icon
        // costs 12 pixels in the instrument skin and 14 in the other two.
        float fontSize, withIcon, withoutIcon;
    };
    for (const auto& c :
         { Case { atlas::Skin::instrument, 13.0f, 52.0f, 40.0f }, Case { atlas::Skin::dark, 12.0f, 40.0f, 26.0f },
           Case { atlas::Skin::onyx, 12.0f, 40.0f, 26.0f } })
    {
        // The ideal width depends on the current skin, so the skin has to be in place before
        // anything is measured.
        const SkinScope skin (c.skin);
        atlas::ToggleChip lower ("delta", nullptr, nullptr), upper ("DELTA", nullptr, nullptr);
        // Measured in capitals for both chips, since "delta" and "DELTA" must come out equally
        // wide. In the dark skin a caption of 33.4 pixels would give 33.4 + 26 = 59.4, rounded up
        // to 60, and with an icon 73.4, rounded up to 74. Rounding down could cut the caption.
        const auto caption = atlas::uiFont (c.fontSize, 2).getStringWidthFloat ("DELTA");
        EXPECT_EQ (lower.idealWidth(), upper.idealWidth());
        EXPECT_EQ (lower.idealWidth(), (int) std::ceil (caption + c.withoutIcon));
        // Changed on a chip that was already measured: the width has to be worked out again on the
        // next call.
        lower.hasIcon = true;
        EXPECT_EQ (lower.idealWidth(), (int) std::ceil (caption + c.withIcon));
    }
}

TEST (ToggleChip, AccessibilityPressTogglesAndReportsTheState)
{
    atlas::ToggleChip chip ("Delta", nullptr, nullptr);
    // Asked for directly, because there is no window that would create it. The handler refers to
    // the chip and is declared after it, so it is destroyed first.
    const auto handler = chip.createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::toggleButton);
    EXPECT_FALSE (handler->getCurrentState().isChecked());
    // True means that a press action is registered and was run. The same handler then reports the
    // new state below, so the state is read when asked for and not stored at creation.
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_TRUE (chip.isOn());
    EXPECT_TRUE (handler->getCurrentState().isCheckable());
    EXPECT_TRUE (handler->getCurrentState().isChecked());
}

TEST (IconButton, TitleIsTheHelpBeforeTheColon)
{
    // Only the first colon ends the title, as the "A/B" row with its two colons shows; a help text
    // without a colon is the title as a whole. The help itself stays uncut.
    const std::pair<const char*, const char*> cases[] {
        { "Save: store the current settings as a user preset", "Save" },
        { "Undo", "Undo" },
        { "A/B: compare two settings: click to switch", "A/B" },
    };
    for (const auto& [help, title] : cases)
    {
        atlas::IconButton button ({}, help);
        EXPECT_EQ (button.getTitle(), title);
        EXPECT_EQ (atlas::helpOf (button), help);
    }
}

TEST (IconButton, RunsOnlyWhenClickableAndEnabled)
{
    struct Case
    {
        const char* name;
        bool clickable, enabled;
        juce::Point<float> release;
        // `afterReturn` is the running total after the click and then Return, not the count for
        // Return alone: the "clickable" row goes from 0 to 1 with the click and to 2 with the key.
        int clicks, afterReturn;
    };
    const Case cases[] {
        { "clickable", true, true, { 12, 12 }, 1, 2 },
        { "released outside", true, true, { 40, 12 }, 0, 1 },
        { "not clickable", false, true, { 12, 12 }, 0, 0 },
        { "disabled", true, false, { 12, 12 }, 0, 0 },
    };
    for (const auto& c : cases)
    {
        atlas::IconButton button ({}, "Redo: restore the last undone change");
        // At 28 by 28, a release at (12, 12) is inside and one at (40, 12) is past the right edge.
        button.setSize (28, 28);
        button.clickable = c.clickable;
        button.setEnabled (c.enabled);
        int clicks = 0;
        button.onClick = [&] { ++clicks; };

        click (button, c.release);
        // The pressed look has to end with the release in each case, including a release outside
        // and a disabled button, or the button would stay drawn as held down.
        EXPECT_FALSE (button.pressed) << c.name;
        EXPECT_EQ (clicks, c.clicks) << c.name;

        EXPECT_TRUE (button.keyPressed (returnKey)) << c.name << ": Return is always consumed";
        EXPECT_EQ (clicks, c.afterReturn) << c.name;
    }
}

/** Records the menus it would show; there is no screen to show them on. */
struct RecordingDropdown : atlas::onyx::GlassDropdown
{
    // Takes the place of showing the menu and keeps its item count, so the length of `shown` tells
    // how often a menu was opened and each entry how full it was.
    void presentMenu (juce::PopupMenu& menu) override { shown.push_back (menu.getNumItems()); }
    std::vector<int> shown;
};

/** A dropdown over a plain list, recording what it was asked to select. */
struct ListDropdown
{
    // The callbacks capture `this`, so an object of this type has to stay where it was built: a
    // copy would still read and write the index of the original.
    ListDropdown()
    {
        dropdown.setSize (120, 26);
        dropdown.text = [this] { return juce::String (index); };
        dropdown.selectedIndex = [this] { return index; };
        dropdown.itemCount = [] { return 3; };
        // Writes the choice back to `index`, which selectedIndex reads, so a further key would
        // step from the new choice, as with a real parameter.
        dropdown.select = [this] (int i)
        {
            selected.push_back (i);
            index = i;
        };
    }

    RecordingDropdown dropdown;
    int index = 0;
    std::vector<int> selected;
};

TEST (GlassDropdown, ArrowKeysStepAndStopAtTheEnds)
{
    struct Case
    {
        int start, keyCode;
        std::vector<int> selected;
    };
    // The list has three items, so the valid indices are 0 to 2. Down or Right at 2 and Up or Left
    // at 0 select nothing, not even the same item again, yet the key is still consumed. From 1,
    // Down selects 2 and Up selects 0.
    const Case cases[] {
        { 2, juce::KeyPress::downKey, {} }, { 2, juce::KeyPress::rightKey, {} },   { 0, juce::KeyPress::leftKey, {} },
        { 0, juce::KeyPress::upKey, {} },   { 1, juce::KeyPress::downKey, { 2 } }, { 1, juce::KeyPress::upKey, { 0 } },
    };
    for (const auto& c : cases)
    {
        ListDropdown list;
        list.index = c.start;
        EXPECT_TRUE (list.dropdown.keyPressed (juce::KeyPress (c.keyCode))) << c.start << " " << c.keyCode;
        EXPECT_EQ (list.selected, c.selected) << c.start << " " << c.keyCode;
    }

    // A dropdown that is disabled or has nothing to call for a selection refuses the arrow key, so
    // the key passes on. At the ends of the list, by contrast, it is consumed.
    ListDropdown disabled;
    disabled.dropdown.setEnabled (false);
    EXPECT_FALSE (disabled.dropdown.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    ListDropdown unwired;
    unwired.dropdown.select = nullptr;
    EXPECT_FALSE (unwired.dropdown.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_TRUE (disabled.selected.empty());
}

TEST (GlassDropdown, OpensAMenuOnlyWhenItCanBuildOne)
{
    // No buildMenu is set yet, so neither the mouse nor Return can open anything, though Return
    // still counts as handled.
    ListDropdown list;
    list.dropdown.mouseDown (mouseAt (list.dropdown, { 10, 10 }, left));
    EXPECT_TRUE (list.dropdown.keyPressed (returnKey));
    EXPECT_TRUE (list.dropdown.shown.empty());

    list.dropdown.buildMenu = [] (juce::PopupMenu& menu) { menu.addItem ("One", [] {}); };
    list.dropdown.setEnabled (false);
    list.dropdown.mouseDown (mouseAt (list.dropdown, { 10, 10 }, left));
    EXPECT_TRUE (list.dropdown.shown.empty());

    list.dropdown.setEnabled (true);
    list.dropdown.mouseDown (mouseAt (list.dropdown, { 10, 10 }, left));
    // The Return pressed at the start of the test was never released. Without this call the next
    // one would be taken for its repeat and open no second menu.
    list.dropdown.keyStateChanged (false);
    list.dropdown.keyPressed (returnKey);
    // Two menus of one item each: the first from the mouse, the second from Return.
    EXPECT_EQ (list.dropdown.shown, (std::vector<int> { 1, 1 }));
}

class ChoiceAttachmentTest : public ::testing::Test
{
protected:
    juce::AudioParameterChoice& style()
    {
        return *dynamic_cast<juce::AudioParameterChoice*> (processor.getValueTreeState().getParameter ("style"));
    }

    // Each test gets a fixture of its own and so a fresh processor. Dropdowns and attachments are
    // locals of the test body and are gone before the processor whose parameter they use.
    ember::EmberProcessor processor;
    // In the order of the choices, but for the first three only; the parameter has more, which the
    // tests use to see what happens without a text.
    juce::StringArray help { "Room: small and close", "Hall: large and smooth", "Plate: bright and dense" };
};

TEST_F (ChoiceAttachmentTest, SelectingIsOneUndoStepAndTheHelpFollowsTheChoice)
{
    auto& undo = processor.getUndoManager();
    atlas::onyx::GlassDropdown dropdown;
    // Declared after the dropdown it wires up, so it is destroyed first and never refers to a
    // dropdown that is gone.
    atlas::onyx::ChoiceAttachment attachment (dropdown, style(), &undo, help);
    const auto initial = style().getIndex();
    // Down needs a neighbour with a help text of its own: from 1 it goes to 2, the last index
    // `help` covers.
    ASSERT_EQ (initial, 1); // the reverb starts as a hall
    EXPECT_EQ (dropdown.text(), style().choices[initial]);
    EXPECT_EQ (dropdown.itemCount(), style().choices.size());
    EXPECT_EQ (atlas::helpOf (dropdown), help[initial]);
    EXPECT_EQ (dropdown.getTitle(), style().getName (32));

    undo.clearUndoHistory();
    GestureCounter gestures (style());
    EXPECT_TRUE (dropdown.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (style().getIndex(), 2);
    EXPECT_EQ (dropdown.selectedIndex(), 2);
    EXPECT_EQ (atlas::helpOf (dropdown), help[2]);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);

    // The help text has to follow the undone value as well, so it cannot be set by the key
    // handling alone.
    undo.undo();
    EXPECT_EQ (style().getIndex(), initial);
    EXPECT_EQ (atlas::helpOf (dropdown), help[initial]);
    EXPECT_FALSE (undo.canUndo());

    // A choice without a help text keeps the last one.
    style().setValueNotifyingHost (style().convertTo0to1 (4.0f));
    // Index 4 lies beyond the three help texts, so the shown text changes while the help stays at
    // the one for index 1.
    EXPECT_EQ (dropdown.text(), style().choices[4]);
    EXPECT_EQ (atlas::helpOf (dropdown), help[initial]);
}

TEST_F (ChoiceAttachmentTest, MenuTicksTheChoiceAndIgnoresAGoneDropdown)
{
    // Both are held by pointer so that they can be destroyed halfway through the test while the
    // copied menu items live on.
    auto dropdown = std::make_unique<atlas::onyx::GlassDropdown>();
    auto attachment = std::make_unique<atlas::onyx::ChoiceAttachment> (*dropdown, style(), nullptr, help);
    juce::PopupMenu menu;
    dropdown->buildMenu (menu);

    // Copies of the items, with their actions, that do not depend on the menu or the dropdown any
    // more.
    std::vector<juce::PopupMenu::Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.push_back (it.getItem());
    ASSERT_EQ ((int) items.size(), style().choices.size());
    for (int i = 0; i < (int) items.size(); ++i)
    {
        EXPECT_EQ (items[(size_t) i].text, style().choices[i]);
        EXPECT_EQ (items[(size_t) i].isTicked, i == style().getIndex());
    }

    // Running the action stands for the user picking the fourth item.
    items[3].action();
    EXPECT_EQ (style().getIndex(), 3);

    // The attachment goes first because it refers to the dropdown. The kept action then runs with
    // both gone, as when an editor closes under an open menu, and must leave the parameter at 3
    // instead of setting 0.
    attachment.reset();
    dropdown.reset();
    items[0].action();
    EXPECT_EQ (style().getIndex(), 3);
}

TEST (GlassDropdown, AccessibilityReadsTheTextAndPressOpensTheMenu)
{
    ListDropdown list;
    list.index = 2;
    list.dropdown.buildMenu = [] (juce::PopupMenu& menu) { menu.addItem ("Two", [] {}); };
    const auto handler = list.dropdown.createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::comboBox);
    // Has to stop the test on failure, since the next lines use the pointer.
    ASSERT_NE (handler->getValueInterface(), nullptr);
    EXPECT_TRUE (handler->getValueInterface()->isReadOnly());
    EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), "2");
    // The press ends in presentMenu, which records it instead of opening a menu.
    handler->getActions().invoke (juce::AccessibilityActionType::press);
    EXPECT_EQ (list.dropdown.shown.size(), 1u);
}

TEST (PearlKey, ActsOnPressAndDraggingOffDoesNotCancel)
{
    atlas::onyx::PearlKey key ({}, "Freeze");
    key.setSize (24, 24);
    int presses = 0;
    key.onPress = [&] { ++presses; };

    key.mouseDown (mouseAt (key, { 12, 12 }, left));
    // Checked before any release: the key acts on the way down, unlike the chip and the icon
    // button, which wait for the release.
    EXPECT_EQ (presses, 1);
    // (80, 60) is well outside the 24 by 24 key. Neither the drag nor the release there may take
    // the press back or add another.
    key.mouseDrag (mouseAt (key, { 80, 60 }, left));
    key.mouseUp (mouseAt (key, { 80, 60 }, left));
    EXPECT_EQ (presses, 1);

    EXPECT_TRUE (key.keyPressed (returnKey));
    EXPECT_EQ (presses, 2);
    // Return has to be released first, or Space could be taken for part of the same held press.
    key.keyStateChanged (false);
    EXPECT_TRUE (key.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_EQ (presses, 3);
    EXPECT_FALSE (key.keyPressed (juce::KeyPress ('a')));
}

TEST (PearlKey, AccessibleAsAToggleOnlyWithALitState)
{
    atlas::onyx::PearlKey key ({}, "Freeze");
    bool lit = false;
    key.onPress = [&] { lit = ! lit; };
    EXPECT_EQ (key.createAccessibilityHandler()->getRole(), juce::AccessibilityRole::button);

    // The role is chosen when the handler is created, from whether isLit is set, so a new handler
    // is needed to see the toggle role.
    key.isLit = [&] { return lit; };
    const auto handler = key.createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::toggleButton);
    EXPECT_FALSE (handler->getCurrentState().isChecked());
    // The press runs onPress, which flips `lit`, and the existing handler reports the change
    // because it asks isLit each time.
    handler->getActions().invoke (juce::AccessibilityActionType::press);
    EXPECT_TRUE (handler->getCurrentState().isChecked());
}
} // namespace
