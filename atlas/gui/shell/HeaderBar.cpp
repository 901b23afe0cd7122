/*
 * Mirrors the processor's preset, undo and A/B state in a row of controls and turns their clicks
 * into calls on the processor. Change messages from those three sources all lead to update, which
 * reads the whole state again, while parameter moves only recheck the edited mark. The preset
 * browser and the text prompt are owned here, at most one of each. Their callbacks can arrive
 * after the header has gone, so delayed ones hold a SafePointer and test it first. The processor
 * must outlive the header.
 */
#include "atlas/gui/shell/HeaderBar.h"

#include "atlas/gui/Announce.h"

#include "atlas/gui/Help.h"
#include "atlas/gui/Palette.h"
#include "atlas/gui/PressHandler.h"
#include "atlas/gui/shell/PresetBrowser.h"
#include "atlas/gui/shell/AtlasEditor.h"
#include "atlas/gui/shell/InterfaceScale.h"
#include "atlas/processor/AtlasProcessor.h"
#include "atlas/processor/Version.h"

namespace atlas
{
namespace
{
const juce::String abHelp { "A/B: switch between two settings to compare them" };

// Needs at least one point, as the first is read without a check.
juce::Path polyline (std::initializer_list<juce::Point<float>> points)
{
    juce::Path p;
    auto it = points.begin();
    p.startNewSubPath (*it);
    for (++it; it != points.end(); ++it)
        p.lineTo (*it);
    return p;
}

// The icons are drawn on a grid 24 units wide; the mirroring in redoIcon relies on that width.
juce::Path previousIcon() { return polyline ({ { 15, 5 }, { 8, 12 }, { 15, 19 } }); }
juce::Path nextIcon() { return polyline ({ { 9, 5 }, { 16, 12 }, { 9, 19 } }); }

juce::Path saveIcon()
{
    auto icon = polyline ({ { 12, 4 }, { 12, 15 } });
    icon.addPath (polyline ({ { 7.5f, 10.5f }, { 12, 15 }, { 16.5f, 10.5f } }));
    icon.addPath (polyline ({ { 4.5f, 15.5f }, { 4.5f, 19.5f }, { 19.5f, 19.5f }, { 19.5f, 15.5f } }));
    return icon;
}

juce::Path undoIcon()
{
    auto icon = polyline ({ { 9, 5 }, { 4, 10 }, { 9, 15 } });
    icon.startNewSubPath (4.0f, 10.0f);
    icon.lineTo (14.0f, 10.0f);
    icon.cubicTo (18.0f, 10.0f, 20.5f, 12.5f, 20.5f, 15.0f);
    icon.cubicTo (20.5f, 17.5f, 18.0f, 20.0f, 14.0f, 20.0f);
    icon.lineTo (11.0f, 20.0f);
    return icon;
}

juce::Path redoIcon()
{
    auto icon = undoIcon();
    // Maps x to 24 - x, so the arrow's tip moves from 4 to 20 while the heights stay as they are.
    icon.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (24.0f, 0.0f));
    return icon;
}

juce::Path copyIcon()
{
    auto icon = polyline ({ { 4, 12 }, { 19, 12 } });
    icon.addPath (polyline ({ { 14, 7 }, { 19, 12 }, { 14, 17 } }));
    return icon;
}

juce::Path settingsIcon()
{
    juce::Path icon;
    for (auto y : { 7.0f, 12.0f, 17.0f })
        icon.addPath (polyline ({ { 4, y }, { 20, y } }));
    for (auto corner : { juce::Point<float> (13, 5), { 6, 10 }, { 11, 15 } })
        icon.addEllipse (corner.x, corner.y, 4.0f, 4.0f);
    return icon;
}

constexpr float interfaceScales[] { 0.75f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f };
} // namespace

HeaderBar::PresetField::PresetField()
{
    setHelp (*this, "Presets: click to browse and search; * = edited (Revert in the panel)");
    setTitle ("Preset");
}

juce::String HeaderBar::PresetField::valueText() const { return edited ? text + " *" : text; }

void HeaderBar::PresetField::show (const juce::String& name, bool isEdited)
{
    // The shown text is compared before and after, star included, because update also runs for
    // undo and A/B changes. A screen reader hears only a real change of value.
    const auto before = valueText();
    text = name;
    edited = isEdited;
    repaint();
    if (valueText() != before)
        announce (*this, juce::AccessibilityEvent::valueChanged);
}

void HeaderBar::PresetField::press()
{
    if (onClick)
        onClick();
}

void HeaderBar::PresetField::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void HeaderBar::PresetField::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void HeaderBar::PresetField::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        press();
}

bool HeaderBar::PresetField::keyPressed (const juce::KeyPress& key)
{
    return pressByKey (key, [this] { press(); });
}

std::unique_ptr<juce::AccessibilityHandler> HeaderBar::PresetField::createAccessibilityHandler()
{
    // The value is read through a callback at the moment it is asked for, so it follows name and
    // edited without being copied.
    return std::make_unique<PressHandler> (
        *this, juce::AccessibilityRole::comboBox, [this] { press(); }, std::function<juce::AccessibleState()>(),
        juce::AccessibilityHandler::Interfaces { std::make_unique<TextValue> ([this] { return valueText(); }) });
}

//==============================================================================
HeaderBar::HeaderBar (AtlasProcessor& processorToMirror, ProductIdentity identity)
    : processor (processorToMirror),
      product (std::move (identity)),
      presetField (std::make_unique<PresetField>()),
      previousButton (previousIcon(), "Previous preset"),
      nextButton (nextIcon(), "Next preset"),
      saveButton (saveIcon(), "Save: store the current settings as a user preset"),
      undoButton (undoIcon(), "Undo"),
      redoButton (redoIcon(), "Redo"),
      chipA ("A", nullptr, nullptr),
      chipB ("B", nullptr, nullptr),
      copyButton (copyIcon(), "Copy A to B (or B to A)"),
      settingsButton (settingsIcon(), "Settings: interface size, skin and default preset")
{
    auto& presets = processor.getPresetManager();
    // presets refers to the manager itself, so capturing it by reference stays valid after the
    // constructor returns.
    previousButton.onClick = [&presets] { presets.step (-1); };
    presetField->onClick = [this] { showPresetBrowser ({}); };
    nextButton.onClick = [&presets] { presets.step (+1); };
    saveButton.onClick = [this] { showSaveDialog(); };
    undoButton.onClick = [this] { processor.getUndoManager().undo(); };
    redoButton.onClick = [this] { processor.getUndoManager().redo(); };
    setHelp (chipA, abHelp);
    setHelp (chipB, abHelp);
    // A click on a chip always asks for its own slot, whatever the chip's toggle made of it.
    chipA.onToggle = [this] (bool)
    {
        // update then sets both chips from the active slot. Clicking A while A is active would
        // otherwise leave its toggle off although the slot has not changed.
        processor.getABCompare().switchTo (0);
        update();
    };
    chipB.onToggle = [this] (bool)
    {
        processor.getABCompare().switchTo (1);
        update();
    };
    copyButton.onClick = [this] { processor.getABCompare().copyToOther(); };
    settingsButton.onClick = [this] { showSettingsMenu(); };

    for (auto* c : std::initializer_list<juce::Component*> { presetField.get(), &previousButton, &nextButton,
                                                             &saveButton, &undoButton, &redoButton, &chipA, &chipB,
                                                             &copyButton, &settingsButton })
        addAndMakeVisible (c);

    // Each of these three registrations has its matching removal in the destructor.
    presets.addChangeListener (this);
    processor.getUndoManager().addChangeListener (this);
    processor.getABCompare().addChangeListener (this);
    parameterMoves = std::make_unique<ParameterWatch> (
        processor.getParameters(), [this] { checkEdited(); }, 250);
    // Fills the controls for the first time, before any change message has come.
    update();
}

HeaderBar::~HeaderBar()
{
    // The browser was given the processor and the preset field, so it goes first, while both still
    // exist.
    browser.reset();
    prompt.reset();
    processor.getPresetManager().removeChangeListener (this);
    processor.getUndoManager().removeChangeListener (this);
    processor.getABCompare().removeChangeListener (this);
}

void HeaderBar::changeListenerCallback (juce::ChangeBroadcaster*) { update(); }

void HeaderBar::update()
{
    // Everything is read again, whichever source sent the message, so the controls cannot drift
    // apart.
    auto& presets = processor.getPresetManager();
    presetField->show (presets.getCurrentPresetName(), presets.isEdited());

    undoButton.clickable = processor.getUndoManager().canUndo();
    redoButton.clickable = processor.getUndoManager().canRedo();
    undoButton.repaint();
    redoButton.repaint();

    const auto showing = processor.getABCompare().getActive();
    chipA.setOn (showing == 0, true);
    chipB.setOn (showing == 1, true);
}

void HeaderBar::checkEdited()
{
    const auto edited = processor.getPresetManager().isEdited();
    // Runs while parameters move, so it touches the field only when the mark flips. The name is
    // left to update.
    if (edited != presetField->edited)
        presetField->show (presetField->text, edited);
}

void HeaderBar::resized()
{
    const auto bounds = getLocalBounds();
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    const auto skin = palette().skin;
    const auto rowTop = y + 8;
    // Height of the controls: 8 pixels stay free above and 10 below, and a very low header gives
    // zero rather than a negative height.
    const auto c = juce::jmax (h - 18, 0);

    const auto titleMax = skin == Skin::instrument ? 330 : (skin == Skin::dark ? 200 : 300);
    titleArea = { x + 12, rowTop, juce::jmin (juce::jmax (w - 24, 0), titleMax), c };

    // The preset cluster is 330 wide and centred: 28 for the previous button, 4 of gap, 238 for
    // the field, 4 more, then 28 each for next and save. At a width of 900 it spans 285 to 615.
    const auto o = x + (w - 330) / 2;
    previousButton.setBounds (o, rowTop, 28, c);
    presetField->setBounds (o + 32, rowTop, 238, c);
    nextButton.setBounds (o + 274, rowTop, 28, c);
    saveButton.setBounds (o + 302, rowTop, 28, c);

    // From the right edge leftwards; when room runs out the leftmost controls shrink to nothing
    // rather than run into the preset cluster.
    const auto leftLimit = juce::jmin (juce::jmax (x, saveButton.getRight() + 4), x + w - 12 - 30);
    auto right = x + w - 12;
    const auto take = [&] (int width)
    {
        // Gives what is left when less than the wanted width remains, down to zero. In a dark
        // header 700 wide the limit is 519 and 534 is reached before redo, which thus gets 15
        // pixels and undo none.
        const auto taken = juce::jlimit (0, juce::jmax (0, right - leftLimit), width);
        right -= taken;
        return taken;
    };
    const auto place = [&] (juce::Component& control, int width, int height)
    {
        const auto taken = take (width);
        // take has already moved right to the control's left edge, so it serves as the x position.
        control.setBounds (right, rowTop + (c - height) / 2, taken, height);
    };
    const auto chipWidth = skin == Skin::instrument ? 40 : 30;
    const auto chipHeight = juce::jmin (c, 28);
    place (settingsButton, 30, c);
    // Gaps go through take as well, so they shrink at the limit just like the controls.
    take (12);
    place (copyButton, 28, c);
    take (4);
    place (chipB, chipWidth, chipHeight);
    take (4);
    place (chipA, chipWidth, chipHeight);
    take (16);
    place (redoButton, 28, c);
    take (2);
    place (undoButton, 28, c);
}

std::unique_ptr<juce::AccessibilityHandler> HeaderBar::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler (*this);
}

std::vector<juce::Component*> HeaderBar::focusOrder()
{
    return { presetField.get(), &previousButton, &nextButton, &saveButton, &undoButton,
             &redoButton,       &chipA,          &chipB,      &copyButton, &settingsButton };
}

juce::Rectangle<int> HeaderBar::presetCluster() const
{
    // The next button lies between the field and the save button, so the union covers it without
    // naming it.
    return presetField->getBounds().getUnion (previousButton.getBounds()).getUnion (saveButton.getBounds());
}

//==============================================================================
void HeaderBar::showPresetBrowser (const juce::String& search)
{
    // The same click opens and closes: a second call while the browser is open only closes it, and
    // the search text is ignored.
    if (browser != nullptr)
    {
        closePresetBrowser();
        return;
    }
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;

    browser = std::make_unique<PresetBrowser> (processor, *presetField);
    browser->onClose = [safe = juce::Component::SafePointer<HeaderBar> (this)]
    {
        // Closing destroys the browser, so it waits for a later message instead of happening
        // inside the browser's own callback. The header may be gone by then.
        juce::MessageManager::callAsync (
            [safe]
            {
                if (safe != nullptr)
                    safe->closePresetBrowser();
            });
    };
    browser->onSave = [this] { showSaveDialog(); };
    browser->onRename = [this] (int index)
    {
        // The index is fixed when the prompt opens, and the rename happens only once a name has
        // been confirmed.
        showTextPrompt ("Rename preset", processor.getPresetManager().getCurrentPresetName(), "Rename",
                        [safe = juce::Component::SafePointer<HeaderBar> (this), index] (const juce::String& name)
                        {
                            if (safe != nullptr)
                                safe->processor.getPresetManager().renamePreset (index, name);
                        });
    };

    const auto width = juce::jmin (parent->getWidth() - 16, 400);
    const auto top = getBottom() - 4;
    // Takes the room below the header less 48, at most 430 but at least 220. With top at 42, a
    // parent 600 high gives 430; one 300 high leaves 210 and still gets 220.
    const auto height = juce::jmax (220, juce::jmin (parent->getHeight() - top - 48, 430));
    // The cluster is in header coordinates, while the browser is placed in the parent's.
    const auto cluster = presetCluster().translated (getX(), getY());
    auto left = cluster.getCentreX() - width / 2;
    // Keeps 8 pixels free at the right, then at the left; the left margin wins if both cannot be
    // had.
    left = juce::jmax (8, juce::jmin (left, parent->getWidth() - 8 - width));
    browser->setBounds (left, top, width, height);
    parent->addAndMakeVisible (*browser);
    browser->toFront (false);

    if (search.isNotEmpty())
        browser->searchBox->setText (search, true);
    // Comes after the browser has been added and made visible, since a component that is not
    // showing cannot take the keyboard.
    browser->searchBox->grabKeyboardFocus();
}

void HeaderBar::closePresetBrowser()
{
    if (browser == nullptr)
        return;
    // The keyboard goes back where it came from, not nowhere.
    const auto hadFocus = browser->hasKeyboardFocus (true);
    browser.reset();
    if (hadFocus && presetField->isShowing())
        presetField->grabKeyboardFocus();
}

// Returns as soon as the prompt is up; the answer comes later through onOk, and only for the
// confirming button with a text that is not blank. Cancelling calls nothing.
void HeaderBar::showTextPrompt (const juce::String& title, const juce::String& initialText,
                                const juce::String& buttonText, std::function<void (const juce::String&)> onOk)
{
    auto* top = getTopLevelComponent();
    // A window lays itself out against the screen; with no screen at all there is nowhere to ask.
    if (top == nullptr || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return;

    // Assigning destroys a prompt that is still open, so there is never more than one.
    prompt = std::make_unique<juce::AlertWindow> (title, juce::String(), juce::MessageBoxIconType::NoIcon);
    prompt->addTextEditor ("text", initialText);
    prompt->addButton (buttonText, 1, juce::KeyPress (juce::KeyPress::returnKey));
    prompt->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    afterPrompt.capture (*this, presetField.get()); // before the prompt, shown, takes the keyboard
    top->addAndMakeVisible (*prompt);
    prompt->setCentrePosition (top->getLocalBounds().getCentre());
    if (auto* editor = prompt->getTextEditor ("text"))
    {
        editor->selectAll();
        editor->grabKeyboardFocus();
    }

    // Kept to recognise this prompt later, when the member may already hold another.
    auto* shown = prompt.get();
    const auto finished =
        [safe = juce::Component::SafePointer<HeaderBar> (this), shown, onOk = std::move (onOk)] (int result)
    {
        // An answer from a replaced prompt is dropped here, before shown is dereferenced, as it
        // may no longer exist.
        if (safe == nullptr || safe->prompt.get() != shown)
            return;
        const auto text = shown->getTextEditorContents ("text").trim();
        safe->afterPrompt.restore (*shown);
        // The prompt is released in a later message, not within its own modal callback. The second
        // comparison spares a newer prompt that has taken its place meanwhile, for instance one
        // opened by onOk.
        juce::MessageManager::callAsync (
            [safe, shown]
            {
                if (safe != nullptr && safe->prompt.get() == shown)
                    safe->prompt.reset();
            });
        // The text was read and trimmed above, so a name made only of spaces counts as empty.
        if (result == 1 && text.isNotEmpty())
            onOk (text);
    };
    // The last argument keeps the modal manager from deleting the prompt, which the unique_ptr
    // owns.
    prompt->enterModalState (true, juce::ModalCallbackFunction::create (finished), false);
}

void HeaderBar::showSaveDialog()
{
    showTextPrompt ("Save preset", processor.getPresetManager().getCurrentPresetName(), "Save",
                    [safe = juce::Component::SafePointer<HeaderBar> (this)] (const juce::String& name)
                    {
                        // The header may have been closed while the prompt was up, hence the check
                        // before the processor is reached through it.
                        if (safe != nullptr)
                            safe->processor.getPresetManager().saveUserPreset (name, {});
                    });
}

// Built anew each time it is opened, so the ticks show the stored size and the current skin.
juce::PopupMenu HeaderBar::buildSettingsMenu()
{
    // The menu's choices arrive after this function has returned, so the items hold a SafePointer
    // rather than this.
    const auto safe = juce::Component::SafePointer<HeaderBar> (this);
    juce::PopupMenu menu;
    menu.addSectionHeader (product.kindName + "  v" + versionString());

    const auto stored = storedInterfaceScale (processor.getValueTreeState().state);
    juce::PopupMenu sizes;
    // A size is ticked when the stored scale lies within 0.02 of it: 1.26 ticks 125%, while 1.1
    // ticks none.
    for (auto scale : interfaceScales)
        sizes.addItem (juce::String (juce::roundToInt (scale * 100.0f)) + "%", true, std::abs (stored - scale) <= 0.02f,
                       [safe, scale]
                       {
                           if (safe != nullptr && safe->onScalePicked)
                               safe->onScalePicked (scale);
                       });
    menu.addSubMenu ("Interface size", sizes);

    if (! AtlasEditor::forcedSkin().has_value())
    {
        const auto pick = [safe] (Skin skin)
        {
            if (safe != nullptr && safe->onSkinPicked)
                safe->onSkinPicked (skin);
        };
        // Any skin but the instrument one ticks the dark entry.
        const auto light = palette().skin == Skin::instrument;
        juce::PopupMenu skins;
        skins.addItem ("Instrument (light)", true, light, [pick] { pick (Skin::instrument); });
        skins.addItem ("Studio (dark)", true, ! light, [pick] { pick (Skin::dark); });
        menu.addSubMenu ("Skin", skins);
    }

    // The hook adds its own entries here, ahead of the default preset item.
    if (onSettingsMenu)
        onSettingsMenu (menu);
    menu.addItem ("Load Default preset",
                  [safe]
                  {
                      if (safe != nullptr)
                          safe->processor.getPresetManager().loadDefault();
                  });
    return menu;
}

void HeaderBar::showSettingsMenu()
{
    // Does not wait for a choice; the picked item's callback runs later.
    buildSettingsMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&settingsButton));
}
} // namespace atlas
