#pragma once

#include "atlas/gui/IconButton.h"
#include "atlas/gui/KeyboardReturn.h"
#include "atlas/gui/ParameterWatch.h"
#include "atlas/gui/Skin.h"
#include "atlas/gui/ToggleChip.h"
#include "atlas/gui/shell/ProductIdentity.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace atlas
{
class AtlasProcessor;
class PresetBrowser;

/** The strip along the editor's top: the title block, the preset cluster (previous, the preset
    field, next, save), and undo, redo, A/B, copy and settings. It owns the preset browser, the
    save and rename prompts and the settings menu, and mirrors the preset manager, the undo
    history and the A/B slots. */
class HeaderBar : public juce::Component, public juce::ChangeListener
{
public:
    /** The current preset's name, with "*" while edited; a press, Return or Space opens the browser. */
    class PresetField : public Control
    {
    public:
        PresetField();

        std::function<void()> onClick;
        juce::String text;
        bool edited = false;
        bool hover = false;

        /** The name as drawn: cut with "..." to leave room for the mark on both sides. */
        juce::String shownName() const;
        /** The whole name as a screen reader reads it, with " *" while edited. */
        juce::String valueText() const;
        /** What a click, Return or Space and a screen reader's press do: onClick. */
        void press();
        /** Shows a preset's name and edited mark; a screen reader hears it when it changed. */
        void show (const juce::String& name, bool isEdited);

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        bool keyPressed (const juce::KeyPress&) override;
        void paint (juce::Graphics&) override;
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    };

    std::function<void (float)> onScalePicked;
    std::function<void (juce::PopupMenu&)> onSettingsMenu;
    std::function<void (Skin)> onSkinPicked;

    HeaderBar (AtlasProcessor& processor, ProductIdentity product);
    ~HeaderBar() override;

    void update();
    void showPresetBrowser (const juce::String& search);
    void closePresetBrowser();
    void showSaveDialog();
    void showSettingsMenu();
    void showTextPrompt (const juce::String& title, const juce::String& initialText, const juce::String& buttonText,
                         std::function<void (const juce::String&)> onOk);

    /** The header's controls in reading order: the preset field, previous and next, save, undo,
        redo, A, B, copy and settings. */
    std::vector<juce::Component*> focusOrder();

    /** The settings menu as it would open now. */
    juce::PopupMenu buildSettingsMenu();

    PresetField& getPresetField() noexcept { return *presetField; }
    PresetBrowser* getBrowser() noexcept { return browser.get(); }
    juce::AlertWindow* getPrompt() noexcept { return prompt.get(); }
    IconButton& getPreviousButton() noexcept { return previousButton; }
    IconButton& getNextButton() noexcept { return nextButton; }
    IconButton& getSaveButton() noexcept { return saveButton; }
    IconButton& getUndoButton() noexcept { return undoButton; }
    IconButton& getRedoButton() noexcept { return redoButton; }
    IconButton& getCopyButton() noexcept { return copyButton; }
    IconButton& getSettingsButton() noexcept { return settingsButton; }
    ToggleChip& getChipA() noexcept { return chipA; }
    ToggleChip& getChipB() noexcept { return chipB; }
    juce::Rectangle<int> getTitleArea() const noexcept { return titleArea; }

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    /** Shows or hides the edited mark as the parameters now stand against the preset's. Parameter
        moves send the preset manager no change message: every one brings a look, four a second
        at most while they keep coming. */
    void checkEdited();
    void paint (juce::Graphics&) override;
    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    juce::Rectangle<int> presetCluster() const;
    void paintOnyx (juce::Graphics&);
    void paintInstrument (juce::Graphics&);
    void paintDark (juce::Graphics&);
    void paintOnyxTitle (juce::Graphics&);
    const juce::Image& makerLogo();
    juce::Path productIcon() const;

    AtlasProcessor& processor;
    const ProductIdentity product;
    std::unique_ptr<PresetField> presetField;
    IconButton previousButton, nextButton, saveButton, undoButton, redoButton;
    ToggleChip chipA, chipB;
    IconButton copyButton, settingsButton;
    std::unique_ptr<PresetBrowser> browser;
    std::unique_ptr<juce::AlertWindow> prompt;
    std::unique_ptr<ParameterWatch> parameterMoves;
    KeyboardReturn afterPrompt;
    juce::Rectangle<int> titleArea;
    juce::Image logo;
    bool logoLoaded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderBar)
};

/** The framework's mark on the 24 x 24 grid. */
juce::Path frameworkMark();
} // namespace atlas
