// How the preset browser looks: the panel, its keys, headings and preset rows.
#include "atlas/gui/shell/PresetBrowser.h"

#include "atlas/gui/Drawing.h"
#include "atlas/gui/Fonts.h"
#include "atlas/gui/Palette.h"

namespace atlas
{
namespace
{
/** The favourite star, its outer points 7 pixels from the centre, centred in a 14 x 14 box. */
juce::Path starIn (juce::Rectangle<float> box)
{
    juce::Path star;
    star.addStar ({}, 5, 3.4f, 7.2f);
    star.applyTransform (juce::AffineTransform::scale (7.0f / 7.2f));
    // Centred by its bounds, not by the point the star was drawn around: with one point straight
    // up it reaches 7 pixels above that point but only about 5.7 below, so it would sit about 0.7
    // too high.
    const auto offset = box.getCentre() - star.getBounds().getCentre();
    star.applyTransform (juce::AffineTransform::translation (offset.x, offset.y));
    return star;
}
} // namespace

void PresetBrowser::Key::paint (juce::Graphics& g)
{
    const auto& p = palette();
    // The half pixel puts the middle of the 1 pixel outline at pixel centres, so that it is drawn
    // sharp.
    const auto area = getLocalBounds().toFloat().reduced (0.5f);
    const auto enabled = isEnabled();
    // hover can still be true on a disabled key, as when Revert goes off under the mouse after a
    // click, so enabled is tested too.
    g.setColour (hover && enabled ? p.bgHover : p.bgButton);
    g.fillRoundedRectangle (area, 5.0f);
    g.setColour (p.line);
    g.drawRoundedRectangle (area, 5.0f, 1.0f);
    if (focusShown())
    {
        if (p.skin == Skin::onyx)
            drawOnyxFocusRing (g, getLocalBounds(), 5.0f);
        else
            drawFocusRing (g, area.reduced (3.0f), 2.0f);
    }

    g.setColour (enabled ? p.text : p.textOff);
    g.setFont (uiFont (12.5f, 1));
    drawFittedText (g, label, getLocalBounds(), juce::Justification::centred, 1,
                    juce::Font::getDefaultMinimumHorizontalScaleFactor());
}

void PresetBrowser::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (row < 0 || row >= (int) rows.size())
        return;
    const auto& line = rows[(size_t) row];
    if (line.isHeader)
        paintHeading (g, line.text, width, height);
    else if (line.entryIndex < (int) presets().getEntries().size()) // the rows may trail a rescan
        paintPreset (g, line.entryIndex, rowIsSelected, width, height);
}

void PresetBrowser::paintHeading (juce::Graphics& g, const juce::String& heading, int width, int height)
{
    const auto& p = palette();
    const auto text = displayCaps (heading);
    const auto font = uiFont (11.5f, 2);
    const juce::Rectangle<float> area (12.0f, 0.0f, (float) (width - 24), (float) (height - 5));
    g.setFont (font);
    g.setColour (p.textDim);
    drawText (g, text, area, juce::Justification::bottomLeft, true);

    // The rule starts 8 pixels after the text and ends 12 before the row's edge. At width 300 a
    // text 50 wide gives a rule from 70 to 288; a text that fills the area gives a start of 296,
    // past the end, and no rule is drawn.
    const auto ruleStart = area.getX() + juce::jmin (font.getStringWidthFloat (text), area.getWidth()) + 8.0f;
    const auto ruleEnd = (float) width - 12.0f;
    if (ruleEnd > ruleStart)
    {
        g.setColour (p.textOff.withAlpha (0.6f));
        // Raised from the text area's bottom by a share of the font's ascent, so the rule runs
        // beside the letters, not under them.
        g.fillRect (
            juce::Rectangle<float> (ruleStart, area.getBottom() - 0.4f * font.getAscent(), ruleEnd - ruleStart, 1.0f));
    }
}

void PresetBrowser::paintPreset (juce::Graphics& g, int entry, bool isSelected, int width, int height)
{
    const auto& p = palette();
    auto& manager = presets();
    // The plate is inset by 4 pixels at the sides and 1 above and below, so a row of 300 x 28 has
    // one of 292 x 26. The limits keep a very small row from giving negative sizes.
    const auto w = juce::jmax (width - 8, 0), h = juce::jmax (height - 2, 0);
    const juce::Rectangle<float> plate (4.0f, 1.0f, (float) w, (float) h);

    // Selection goes by row and hover by entry. A preset shown in two rows is therefore selected
    // in one of them but highlighted under the mouse in both, and a selected row keeps its
    // selected look when hovered.
    if (isSelected)
    {
        g.setColour (activeAccent().withAlpha (p.skin == Skin::instrument ? 0.16f : 0.22f));
        g.fillRoundedRectangle (plate, 5.0f);
        g.setColour (activeAccent());
        // A bar at the plate's left edge, 4 pixels short of it above and below: for h = 26 it runs
        // from y = 5 to 23 on a plate from 1 to 27.
        g.fillRoundedRectangle ({ 4.0f, 5.0f, 3.0f, (float) juce::jmax (h - 8, 0) }, 1.5f);
    }
    else if (entry == hover)
    {
        g.setColour (p.bgHover);
        g.fillRoundedRectangle (plate, 5.0f);
    }

    const auto nameEnd = juce::jmax (width - 28, 0);
    // At width 300 nameEnd is 272 and the zone 20, so the star's box runs from x = 269 to 283 and
    // the name area from 14 to 266. In a very narrow row the zone shrinks to nameEnd, which keeps
    // the name area's width from going below zero.
    const auto starZone = juce::jmin (nameEnd, 20);
    const juce::Rectangle<float> starBox ((float) (nameEnd + 14 - starZone) + (float) (starZone - 14) / 2.0f,
                                          (float) (h - 14) / 2.0f + 1.0f, 14.0f, 14.0f);
    const auto star = starIn (starBox);
    if (manager.isFavourite (entry))
    {
        g.setColour (activeAccent());
        g.fillPath (star);
    }
    else
    {
        g.setColour (entry == hover ? p.textDim : p.textOff);
        g.strokePath (star, juce::PathStrokeType (1.2f));
    }

    // Relies on paintListBoxItem() having checked the entry index against the number of entries.
    const auto& presetEntry = manager.getEntries()[(size_t) entry];
    juce::Rectangle<int> nameArea (14, 1, nameEnd - starZone, h);
    if (isSearching())
    {
        const auto category = PresetManager::getCategoryOf (presetEntry);
        const auto font = uiFont (11.5f, 0);
        // The extra 6 pixels keep the name off the category, which is drawn flush right. A
        // category 41.3 pixels wide takes 42 + 6 = 48, leaving 204 of a name area of 252.
        // removeFromRight() below shrinks nameArea, so the name has to be drawn after it.
        const auto categoryWidth =
            juce::jmin (nameArea.getWidth(), (int) std::ceil (font.getStringWidthFloat (category)) + 6);
        g.setFont (font);
        g.setColour (p.textFaint);
        drawText (g, category, nameArea.removeFromRight (categoryWidth).toFloat(), juce::Justification::centredRight,
                  true);
    }

    // The loaded preset is marked by its name's font and colour, the selected one by its plate, so
    // the two can be told apart when they are different rows.
    const auto current = entry == manager.getCurrentIndex();
    g.setFont (uiFont (13.5f, current ? 2 : 0));
    g.setColour (current ? activeAccent() : p.text);
    drawFittedText (g, presetEntry.name, nameArea, juce::Justification::centredLeft, 1,
                    juce::Font::getDefaultMinimumHorizontalScaleFactor());
}

//==============================================================================
void PresetBrowser::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const auto instrument = p.skin == Skin::instrument;
    const auto r = getLocalBounds().reduced (2);
    const auto corner = instrument ? 4.0f : 12.0f;

    // Drawn before the fill, which then covers the part of the shadow that lies under the panel.
    juce::DropShadow (juce::Colours::black.withAlpha (0.35f), 10, { 0, 3 }).drawForRectangle (g, r);
    g.setColour (instrument ? p.bgWidget : p.bgRaised);
    g.fillRoundedRectangle (r.toFloat(), corner);
    g.setColour (instrument ? p.text : p.lineStrong);
    g.drawRoundedRectangle (r.toFloat().reduced (0.5f), corner, instrument ? 1.5f : 1.0f);
}

} // namespace atlas
