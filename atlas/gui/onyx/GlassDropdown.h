#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include "atlas/gui/Control.h"
#include "atlas/gui/ParameterAttachment.h"

namespace atlas::onyx
{
/** A value field in a glass box that opens a pop-up list. It keeps no value of its own:
    everything is asked of its functions when it paints or handles a key. */
class GlassDropdown : public Control
{
public:
    GlassDropdown();

    std::function<juce::String()> text;
    /** Optional; an icon (24 x 24 grid) before the text. */
    std::function<juce::Path()> icon;
    std::function<void (juce::PopupMenu&)> buildMenu;
    /** Optional; the glass box's finish as an int; purple without it. */
    std::function<int()> finish;
    std::function<int()> selectedIndex;
    std::function<int()> itemCount;
    std::function<void (int)> select;
    bool hovered = false;

    /** Opens the menu that buildMenu fills (enabled only; nothing without buildMenu). */
    void showMenu();

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

protected:
    /** Shows the filled menu below the dropdown, at least as wide as it (a subclass may present it elsewhere). */
    virtual void presentMenu (juce::PopupMenu& menu);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlassDropdown)
};

/** Binds a dropdown to a choice parameter; the help line explains the selected choice. */
class ChoiceAttachment
{
public:
    /** helpTexts[i], when present, becomes the dropdown's help while choice i is selected. */
    ChoiceAttachment (GlassDropdown& dropdown, juce::AudioParameterChoice& parameter, juce::UndoManager* undoManager,
                      juce::StringArray helpTexts);
    /** Leaves the dropdown without functions that point back here. */
    ~ChoiceAttachment();

private:
    int currentIndex() const;
    void selectChoice (int index);
    void parameterChanged (float value);

    GlassDropdown& dropdown;
    juce::AudioParameterChoice& parameter;
    juce::StringArray helpTexts;
    ParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE (ChoiceAttachment)
};
} // namespace atlas::onyx
