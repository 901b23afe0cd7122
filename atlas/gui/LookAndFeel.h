/*
 * Declares the look and feel that gives JUCE's buttons, text editors, alerts, menus and tooltips
 * the current skin. JUCE calls the overrides whenever a widget needs a font, a size or a picture.
 * The object keeps no skin state beyond JUCE's colour table, which loadColours fills, so that
 * function must run again when the palette changes.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace atlas
{
/** Carries the palette and the embedded typefaces into JUCE's own widgets. Shared by all editors. */
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    // Loads the colours at once, so a new object is usable without a separate call.
    LookAndFeel();

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background, bool highlighted,
                               bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    // The last two parameters are results and are set for separators and items alike; the standard
    // height is ignored.
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardHeight, int& idealWidth,
                                    int& idealHeight) override;
    int getPopupMenuBorderSize() override;

    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;

    // Returns the tip's place in the same coordinates as screenPos and parentArea, kept within
    // parentArea.
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
};

/** Copies the palette into the look and feel's colour scheme and JUCE's colour IDs. */
void loadColours (LookAndFeel& lookAndFeel);
} // namespace atlas
