/*
 * Styles JUCE's stock widgets from the current palette. Colours arrive by two routes: loadColours
 * copies them into JUCE's colour IDs, where they stay until it runs again, while most draw methods
 * read palette() directly at each paint. After a palette change loadColours therefore has to be
 * called again, or widgets and tooltips that look colours up by ID keep the old ones. The sizing
 * methods must agree with the matching draw methods on fonts and margins, since JUCE asks for the
 * size first and draws into it later.
 */
#include "atlas/gui/LookAndFeel.h"

#include "atlas/gui/Drawing.h"
#include "atlas/gui/Fonts.h"
#include "atlas/gui/Palette.h"

namespace atlas
{
namespace
{
bool instrumentSkin() { return palette().skin == Skin::instrument; }

// The instrument skin inverts its tooltips, with the text colour as the background; the pair below
// has to swap along with it to stay readable.
juce::Colour tooltipBackground() { return instrumentSkin() ? palette().text : palette().bgRaised; }
juce::Colour tooltipText() { return instrumentSkin() ? palette().bgRaised : palette().text; }
} // namespace

LookAndFeel::LookAndFeel() { loadColours (*this); }

void loadColours (LookAndFeel& laf)
{
    const auto& p = palette();
    // This must come before the loop below: setting the scheme makes LookAndFeel_V4 reassign its
    // own colour IDs, which would overwrite the individual colours. The nine entries are
    // positional, in the order of JUCE's ColourScheme::UIColour.
    laf.setColourScheme (
        { p.bgWindow, p.bgWidget, p.bgRaised, p.line, p.text, p.bgRaised, p.bgDeep, p.accent.primary, p.text });

    const std::pair<int, juce::Colour> colours[] {
        { juce::PopupMenu::backgroundColourId, p.bgRaised },
        { juce::PopupMenu::textColourId, p.text },
        { juce::PopupMenu::highlightedBackgroundColourId, menuHighlight() },
        { juce::PopupMenu::highlightedTextColourId, p.text },
        { juce::TextEditor::backgroundColourId, p.bgDeep },
        { juce::TextEditor::textColourId, p.text },
        { juce::TextEditor::highlightColourId, activeAccent().withAlpha (0.35f) },
        { juce::TextEditor::outlineColourId, p.lineStrong },
        { juce::TextEditor::focusedOutlineColourId, activeAccent() },
        { juce::CaretComponent::caretColourId, instrumentSkin() ? p.text : p.accent.primary },
        { juce::ListBox::backgroundColourId, p.bgRaised },
        { juce::ListBox::outlineColourId, p.text },
        { juce::ListBox::textColourId, p.lineStrong },
        { juce::TextButton::buttonColourId, p.bgButton },
        { juce::TextButton::textColourOffId, p.text },
        { juce::TextButton::textColourOnId, p.text },
        { juce::ScrollBar::thumbColourId, p.lineStrong },
        { juce::TooltipWindow::backgroundColourId, tooltipBackground() },
        { juce::TooltipWindow::textColourId, tooltipText() },
        { juce::TooltipWindow::outlineColourId, p.lineStrong },
    };
    for (const auto& [id, colour] : colours)
        laf.setColour (id, colour);
}

// Only fonts that carry JUCE's default sans-serif name are redirected to the embedded typefaces. A
// font that names another typeface goes to the base class, so explicit choices survive. Under
// onyx, bold and regular default fonts share one typeface.
juce::Typeface::Ptr LookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    if (font.getTypefaceName() != juce::Font::getDefaultSansSerifFontName())
        return juce::LookAndFeel_V4::getTypefaceForFont (font);
    if (palette().skin == Skin::onyx)
        return typefaceFor (Face::number, 0);
    return typefaceFor (Face::interface, font.isBold() ? 2 : 0);
}

// The background colour JUCE passes in is ignored, so a colour set on a single button does not
// show. When a button is both hovered and pressed, the pressed look wins outside the instrument
// skin; the instrument key shows both, hover as its colour and the press as drawKey's last
// argument.
void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool highlighted,
                                        bool down)
{
    const auto& p = palette();
    const auto bounds = button.getLocalBounds().toFloat();
    if (instrumentSkin())
    {
        drawKey (g, bounds.reduced (1.5f), highlighted ? p.bgHover : p.bgButton, 4.0f, 3.0f, down ? 1.0f : 0.0f);
        if (button.hasKeyboardFocus (false))
            drawFocusRing (g, bounds.reduced (4.5f), 1.0f); // on the key's edge, inside the button
        return;
    }
    // Half a pixel inwards, the one pixel border falls exactly on the outermost pixels instead of
    // being half clipped.
    const auto area = bounds.reduced (0.5f);
    g.setColour (down ? p.bgRaised : highlighted ? p.bgHover : p.bgButton);
    g.fillRoundedRectangle (area, 5.0f);
    g.setColour (p.lineStrong);
    g.drawRoundedRectangle (area, 5.0f, 1.0f);
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton&, int) { return uiFont (13.0f, 1); }

// Uses the palette rather than the editor's own background colour, so setting that colour on one
// editor has no effect here. The corner radius has to match the outline's, or the fill would show
// outside the border.
void LookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (palette().bgDeep);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 5.0f);
}

void LookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Focus held by a child of the editor counts too.
    g.setColour (editor.hasKeyboardFocus (true) ? activeAccent() : palette().lineStrong);
    g.drawRoundedRectangle (juce::Rectangle<float> ((float) width, (float) height).reduced (0.5f), 5.0f, 1.0f);
}

// Draws the panel and the text JUCE has already laid out; the alert's icon is not drawn.
void LookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& window, const juce::Rectangle<int>& textArea,
                                juce::TextLayout& layout)
{
    const auto bounds = window.getLocalBounds().toFloat();
    g.setColour (palette().bgRaised);
    g.fillRoundedRectangle (bounds, 8.0f);
    g.setColour (palette().lineStrong);
    g.drawRoundedRectangle (bounds.reduced (0.5f), 8.0f, 1.0f);
    layout.draw (g, textArea.toFloat());
}

juce::Font LookAndFeel::getAlertWindowTitleFont() { return uiFont (16.0f, 2); }
juce::Font LookAndFeel::getAlertWindowMessageFont() { return uiFont (14.0f, 0); }
juce::Font LookAndFeel::getAlertWindowFont() { return uiFont (13.5f, 0); }

void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (palette().bgRaised);
    g.setColour (palette().lineStrong);
    g.drawRect (0, 0, width, height, 1);
}

// Works from left to right, cutting pieces off the row: 4 pixels of margin, 10 of padding, then a
// 12 pixel tick column, so text starts 26 pixels in whether or not the item is ticked. Icons and
// custom text colours are ignored.
void LookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& itemArea, bool isSeparator,
                                     bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                     const juce::String& text, const juce::String& shortcutKeyText,
                                     const juce::Drawable*, const juce::Colour*)
{
    const auto& p = palette();
    if (isSeparator)
    {
        g.setColour (p.line);
        // The line is built relative to the row and then moved by the row's position. In a row 200
        // wide it runs from 8 to 192.
        g.fillRect (juce::Rectangle<float> (8.0f, (float) itemArea.getHeight() * 0.5f,
                                            (float) itemArea.getWidth() - 16.0f, 1.0f)
                    + itemArea.getPosition().toFloat());
        return;
    }

    auto area = itemArea.toFloat().reduced (4.0f, 1.0f);
    // A disabled item gets no highlight even under the mouse, as it can't be chosen.
    if (isHighlighted && isActive)
    {
        g.setColour (menuHighlight());
        g.fillRoundedRectangle (area, instrumentSkin() ? 4.0f : 5.0f);
    }

    area.removeFromLeft (10.0f);
    const auto tick = area.removeFromLeft (juce::jmin (12.0f, area.getWidth() - 20.0f));
    if (isTicked)
    {
        const auto dot = juce::Rectangle<float> (6.0f, 6.0f).withCentre (tick.getCentre());
        if (instrumentSkin())
            g.setColour (activeAccent());
        else
            g.setGradientFill (tickGradient (dot.getTopLeft(), dot.getBottomRight()));
        g.fillEllipse (dot);
    }

    auto textArea = area;
    // The chevron takes precedence: an item with a submenu doesn't show its shortcut text.
    if (hasSubMenu)
    {
        const auto chevronArea = textArea.removeFromRight (juce::jmin (10.0f, textArea.getWidth()));
        juce::Path chevron;
        chevron.startNewSubPath (0.0f, 0.0f);
        chevron.lineTo (6.0f, 4.0f);
        chevron.lineTo (0.0f, 8.0f);
        // The chevron is drawn in a 6 x 8 box from the origin, so moving it by the centre less 3
        // and 4 centres it in its area.
        chevron.applyTransform (
            juce::AffineTransform::translation (chevronArea.getCentreX() - 3.0f, chevronArea.getCentreY() - 4.0f));
        g.setColour (p.textDim);
        g.strokePath (chevron, juce::PathStrokeType (1.4f));
    }
    else if (shortcutKeyText.isNotEmpty())
    {
        g.setFont (getPopupMenuFont());
        g.setColour (p.textFaint);
        g.drawText (shortcutKeyText, textArea.reduced (4.0f, 0.0f), juce::Justification::centredRight, false);
    }

    g.setColour (isActive ? p.text : p.textFaint);
    g.setFont (isTicked ? uiFont (13.0f, 2) : getPopupMenuFont());
    drawFittedText (g, text, textArea.toNearestInt(), juce::Justification::centredLeft, 1, 1.0f);
}

void LookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                              const juce::String& sectionName)
{
    g.setFont (uiFont (11.5f, 2));
    g.setColour (palette().textFaint);
    // The 14 pixels on the left line the header up with the start of the items' tick column, 4 +
    // 10 pixels in.
    drawFittedText (g, sectionName, area.withTrimmedLeft (14).withTrimmedRight (14).withTrimmedBottom (3),
                    juce::Justification::bottomLeft, 1, 1.0f);
}

juce::Font LookAndFeel::getPopupMenuFont() { return uiFont (13.0f, 0); }

void LookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int, int& idealWidth,
                                             int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = 9;
        return;
    }
    idealHeight = 30;
    // Measured in the font of a ticked item, so the width also suits the item once it is ticked.
    // The 56 covers the 26 pixels before the text, the 4 pixel right margin and 26 for a chevron
    // or spare room: a text 100 wide asks for 156.
    idealWidth = juce::roundToInt (uiFont (13.0f, 2).getStringWidthFloat (text)) + 56;
}

int LookAndFeel::getPopupMenuBorderSize() { return 6; }

void LookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging)
{
    if (instrumentSkin())
        return;
    g.setColour (palette().textDim.withAlpha (isMouseOver || isMouseDragging ? 0.9f : 0.45f));
    // Three dots form a small corner: in a 16 x 16 area they sit at (10, 10), (5, 10) and (10, 5).
    const juce::Point<float> corner ((float) w - 6.0f, (float) h - 6.0f);
    for (const auto offset : { juce::Point<float> (0.0f, 0.0f), { -5.0f, 0.0f }, { 0.0f, -5.0f } })
        g.fillEllipse (juce::Rectangle<float> (2.4f, 2.4f).withCentre (corner + offset));
}

juce::Rectangle<int> LookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                    juce::Rectangle<int> parentArea)
{
    // Has to be the font drawTooltip uses, and the 24 added to the width is its 12 pixel inset on
    // both sides; changing one without the other would cut off or squeeze the text.
    const auto font = uiFont (12.5f, 0);
    const auto textHeight = juce::roundToInt (font.getHeight());
    const auto w = juce::jmin (juce::roundToInt (font.getStringWidthFloat (tipText)) + 24, 360);
    const auto h = textHeight + 14;
    // The tip opens towards the middle of the parent area. With a text 100 wide, w is 124; a
    // pointer at x = 900 in an area 1000 wide puts the tip at 764 to 888, 12 pixels left of it.
    // Vertically the gap is 6 pixels either way, and the last step pushes the tip back inside the
    // area if it still sticks out.
    const auto x = screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24;
    const auto y = screenPos.y > parentArea.getCentreY() ? screenPos.y - (textHeight + 20) : screenPos.y + 6;
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void LookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto bounds = juce::Rectangle<float> ((float) width, (float) height);
    // These come from the look and feel's own colour table as filled by loadColours, so a colour
    // set on the tooltip window itself is not consulted.
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds, 5.0f);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 5.0f, 1.0f);
    g.setColour (findColour (juce::TooltipWindow::textColourId));
    g.setFont (uiFont (12.5f, 0));
    drawFittedText (g, text, bounds.toNearestInt().reduced (12, 4), juce::Justification::centredLeft, 1, 1.0f);
}
} // namespace atlas
