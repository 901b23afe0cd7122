// How the header bar looks in each skin: the title block, the preset cluster and the preset field.
#include "atlas/gui/Drawing.h"
#include "atlas/gui/Fonts.h"
#include "atlas/gui/Palette.h"
#include "atlas/gui/shell/HeaderBar.h"

namespace atlas
{
namespace
{
// Fills the whole bar in the onyx skin before the bottom line, title and cluster outline go on
// top.
const juce::Colour nearBlack { 0xff050506 };

/** Geist for titles, by CSS weight, tightened a little as it gets heavier. */
juce::Font titleFont (float size, int cssWeight)
{
    // Maps the weight to one of five face indices, split at 450, 550, 650 and 750; 800 gives 4,
    // which also picks the tighter kerning below.
    const auto index = cssWeight < 450 ? 0 : cssWeight < 550 ? 1 : cssWeight < 650 ? 2 : cssWeight < 750 ? 3 : 4;
    return faceFont (Face::interface, index, size * 1.12f).withExtraKerningFactor (index <= 2 ? -0.005f : -0.025f);
}

// The size passes through legibleValueSize before the scaling, and letters are spaced slightly
// apart rather than tightened as in titleFont.
juce::Font labelFont (float size)
{
    return faceFont (Face::interface, 1, legibleValueSize (size) * 1.12f).withExtraKerningFactor (0.01f);
}

// An open stroke centred on (12, 12) of the icon grid, 12 units wide and 6 high.
juce::Path chevronDown()
{
    juce::Path chevron;
    chevron.startNewSubPath (6.0f, 9.0f);
    chevron.lineTo (12.0f, 15.0f);
    chevron.lineTo (18.0f, 9.0f);
    return chevron;
}

/** Splits a gap of up to `gap` pixels off the left of an area. */
void skipGap (juce::Rectangle<float>& area, float gap) { area.removeFromLeft (juce::jmin (gap, area.getWidth())); }

/** The silver brand mark, slightly tilted like a signature. Its size is set by the letters' ink:
    the platforms' font engines read this face's metrics differently (GDI draws it at 40 %). */
void drawBrandMark (juce::Graphics& g, juce::Rectangle<float>& block, const juce::String& word)
{
    // The target ink height is 0.65 * 31 = 20.15 pixels, whatever height the font engine gives the
    // letters.
    constexpr float size = 31.0f, inkHeightPerSize = 0.65f;
    const auto font = faceFont (Face::handwritingDisplay, 0, size);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, word, 0.0f, 0.0f);
    juce::Path mark;
    glyphs.createPath (mark);
    const auto ink = mark.getBounds();
    // A word without outlines leaves the block untouched, and the division by the ink height below
    // never sees zero.
    if (ink.isEmpty())
        return;
    // If the engine draws ink 10 pixels high, the scale is 2.015, which brings it to the target
    // height.
    const auto inkScale = inkHeightPerSize * size / ink.getHeight();

    // Cuts the mark's width plus 8 pixels off the caller's block, so the next part of the title
    // starts after it. The cut never exceeds what is left of the block.
    const auto box = block.removeFromLeft (juce::jmin (std::ceil (ink.getRight() * inkScale) + 8.0f, block.getWidth()));
    const auto centreY = block.getCentreY();
    // The order matters: the glyphs were laid out with their baseline at y = 0, so they are scaled
    // about that origin, then moved into the box, and only then turned 3 degrees anticlockwise
    // about the box's centre.
    mark.applyTransform (juce::AffineTransform::scale (inkScale)
                             .translated (box.getX(), centreY + 0.36f * font.getAscent())
                             .rotated (-0.05235988f, box.getCentreX(), centreY));

    // Measured again after the transform, so that the gradient runs from corner to corner of the
    // mark as drawn.
    const auto bounds = mark.getBounds();
    juce::ColourGradient silver (juce::Colour (0xfff7f7f9), bounds.getTopLeft(), juce::Colour (0xfff7f7f9),
                                 bounds.getBottomRight(), false);
    silver.addColour (0.2, juce::Colour (0xffdcdde2));
    silver.addColour (0.38, juce::Colour (0xfff4f4f6));
    silver.addColour (0.56, juce::Colour (0xffd4d5da));
    silver.addColour (0.74, juce::Colour (0xfff5f5f7));
    silver.addColour (0.9, juce::Colour (0xffdedfe4));
    g.setGradientFill (silver);
    g.fillPath (mark);
}
} // namespace

juce::Path frameworkMark()
{
    juce::Path mark;
    // The closed body: ten straight edges from (6, 7), then two curves that lead back to the same
    // point.
    mark.startNewSubPath (6.0f, 7.0f);
    for (auto point : { juce::Point<float> (20.5f, 7.0f),
                        { 20.5f, 10.0f },
                        { 16.0f, 11.5f },
                        { 15.0f, 15.0f },
                        { 18.0f, 17.0f },
                        { 18.0f, 19.0f },
                        { 6.5f, 19.0f },
                        { 6.5f, 17.0f },
                        { 9.5f, 15.0f },
                        { 8.5f, 11.5f } })
        mark.lineTo (point);
    mark.quadraticTo (4.0f, 11.0f, 2.0f, 8.2f);
    mark.quadraticTo (3.5f, 7.0f, 6.0f, 7.0f);
    mark.closeSubPath();
    mark.startNewSubPath (20.0f, 1.2f);
    mark.lineTo (20.0f, 4.4f);
    mark.startNewSubPath (18.4f, 2.8f);
    mark.lineTo (21.6f, 2.8f);
    return mark;
}

//==============================================================================
juce::String HeaderBar::PresetField::shownName() const
{
    // Must stay the font that paint() uses for the name, or the measured width and the drawn one
    // differ.
    const auto nameFont = uiFont (14.0f, 1);
    // 10 pixels are kept free on the left and 26 on the right, where the chevron takes 12 and its
    // margin 10. The zone in paint() uses the same 36.
    const auto zone = (float) getWidth() - 36.0f;
    const auto mark = edited ? uiFont (15.0f, 3).getStringWidthFloat ("*") + 3.0f : 0.0f;
    // The name is centred and the mark hangs off its right end, so its width counts twice. A field
    // 200 wide has a zone of 164; with a mark of 10 including its gap, the name gets 144.
    const auto room = zone - 2.0f * mark;
    auto name = text;
    if (nameFont.getStringWidthFloat (name) <= room)
        return name;
    // Drops one character at a time until the name fits together with its dots. It stops at one
    // character, so a very narrow field still shows that and the dots.
    while (name.length() >= 2 && nameFont.getStringWidthFloat (name + "...") > room)
        name = name.dropLastCharacters (1);
    // Trimming avoids a space before the dots: "Warm " becomes "Warm...".
    return name.trimEnd() + "...";
}

void HeaderBar::PresetField::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const auto bounds = getLocalBounds().toFloat();
    if (hover)
    {
        g.setColour (p.skin == Skin::instrument ? juce::Colours::black.withAlpha (0.05f)
                                                : p.bgButton.withMultipliedAlpha (0.7f));
        g.fillRoundedRectangle (bounds, 5.0f);
    }
    if (focusShown())
    {
        if (p.skin == Skin::onyx)
            drawOnyxFocusRing (g, getLocalBounds(), 5.0f);
        else
            drawFocusRing (g, bounds.reduced (3.0f), 2.0f);
    }
    drawIcon (g, chevronDown(), { bounds.getRight() - 10.0f - 12.0f, 0.0f, 12.0f, bounds.getHeight() }, p.textDim,
              1.8f);

    const auto zone = juce::Rectangle<float> (10.0f, 0.0f, bounds.getWidth() - 36.0f, bounds.getHeight());
    const auto nameFont = uiFont (14.0f, 1);
    const auto name = shownName();
    // Centres the span from ascent to descent: with a height of 30, an ascent of 11 and a descent
    // of 3 the baseline lies at 15 + 4 = 19.
    const auto baseline = bounds.getHeight() / 2.0f + (nameFont.getAscent() - nameFont.getDescent()) / 2.0f;
    g.setFont (nameFont);
    g.setColour (p.text);
    drawSingleLineText (g, name, zone.getCentreX(), baseline, juce::Justification::horizontallyCentred);

    if (! edited)
        return;
    // Measured on the shortened name, so the mark starts 3 pixels after the last drawn letter or
    // dot; shownName() reserved the same 3.
    const auto nameWidth = nameFont.getStringWidthFloat (name);
    g.setFont (uiFont (15.0f, 3));
    g.setColour (activeAccent());
    drawSingleLineText (g, "*", zone.getCentreX() + nameWidth / 2.0f + 3.0f, baseline);
}

//==============================================================================
void HeaderBar::paint (juce::Graphics& g)
{
    switch (palette().skin)
    {
        case Skin::onyx: paintOnyx (g); break;
        case Skin::instrument: paintInstrument (g); break;
        case Skin::dark: paintDark (g); break;
    }
}

const juce::Image& HeaderBar::makerLogo()
{
    if (! logoLoaded)
    {
        // Set before the loader runs, so it is asked only once, on the first onyx paint. A missing
        // loader or an invalid image is not tried again, and the caller checks isValid().
        logoLoaded = true;
        if (product.makerLogo)
            logo = product.makerLogo();
    }
    return logo;
}

// A product without an icon of its own falls back to the framework's mark.
juce::Path HeaderBar::productIcon() const { return product.icon.isEmpty() ? frameworkMark() : product.icon; }

void HeaderBar::paintOnyx (juce::Graphics& g)
{
    const auto& p = palette();
    g.fillAll (nearBlack);
    g.setColour (p.line);
    g.fillRect (0, getHeight() - 1, getWidth(), 1);
    paintOnyxTitle (g);

    g.setColour (p.line);
    // Moved in by half the line's width, so the one-pixel outline lies wholly inside the cluster.
    g.drawRoundedRectangle (presetCluster().toFloat().reduced (0.5f), 4.0f, 1.0f);
}

void HeaderBar::paintOnyxTitle (juce::Graphics& g)
{
    const auto& p = palette();
    auto block = titleArea.toFloat();
    // The logo's 46 pixels are taken even when there is no image, so the brand mark keeps its
    // place.
    const auto logoZone = block.removeFromLeft (juce::jmin (block.getWidth(), 46.0f));
    if (const auto& image = makerLogo(); image.isValid())
    {
        // Leaves 4 pixels above and below, up to a height of 42: a block 40 high gives 32, and one
        // of 8 or less draws no logo.
        const auto height = juce::jmin (42.0f, block.getHeight() - 8.0f);
        if (height > 0.0f)
        {
            const auto width = height * (float) image.getWidth() / (float) image.getHeight();
            // drawImage takes its opacity from the current fill, so a translucent colour set
            // earlier would fade the logo.
            g.setOpacity (1.0f);
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            g.drawImage (image, juce::Rectangle<float> (width, height).withCentre (logoZone.getCentre()));
        }
    }
    skipGap (block, 8.0f);
    drawBrandMark (g, block, product.brandWord);
    skipGap (block, 10.0f);

    // The kind name sits at the bottom of the upper 52 % and the maker's name at the top of the
    // lower 48 %, so the two lines meet at the split.
    auto kindArea = block;
    const auto makerArea = kindArea.removeFromBottom (block.getHeight() * 0.48f);
    g.setColour (p.text);
    g.setFont (uiFont (14.0f, 3));
    drawText (g, product.kindName, kindArea, juce::Justification::bottomLeft, true);
    g.setColour (p.textFaint);
    g.setFont (uiFont (11.0f, 2));
    drawText (g, product.makerName, makerArea, juce::Justification::topLeft, true);
}

void HeaderBar::paintInstrument (juce::Graphics& g)
{
    const auto& p = palette();
    auto block = titleArea.toFloat();
    const auto iconZone = block.removeFromLeft (juce::jmin (block.getWidth(), 26.0f));
    drawIcon (g, productIcon(), juce::Rectangle<float> (24.0f, 24.0f).withCentre (iconZone.getCentre()), p.text, 2.1f);
    skipGap (block, 10.0f);

    const auto kind = product.kindName.toLowerCase();
    // The title may run up to 16 pixels before the previous button, measured from the button
    // itself and not from the title area.
    const auto room = (float) previousButton.getX() - 16.0f - block.getX();
    auto font = titleFont (26.0f, 800);
    // Tries whole sizes downwards and keeps the first that fits; if none does, the font stays at
    // 17.
    for (auto size = 26.0f; size >= 17.0f; size -= 1.0f)
    {
        font = titleFont (size, 800);
        if (font.getStringWidthFloat (kind) <= room)
            break;
    }
    g.setFont (font);
    g.setColour (p.text);
    drawSingleLineText (g, kind, block.getX(),
                        block.getY() + (block.getHeight() + font.getAscent() - font.getDescent()) / 2.0f);

    const auto wordmark = juce::Rectangle<float>::leftTopRightBottom (
        (float) saveButton.getRight() + 14.0f, 0.0f, (float) undoButton.getX() - 12.0f, (float) getHeight());
    const juce::String wordmarkText { "atlas audio" };
    g.setFont (uiFont (11.5f, 1));
    // The wordmark is shown whole or not at all. A gap of 100 pixels between save and undo leaves
    // 74 after the margins.
    if (g.getCurrentFont().getStringWidthFloat (wordmarkText) <= wordmark.getWidth())
    {
        g.setColour (p.textDim);
        drawText (g, wordmarkText, wordmark, juce::Justification::centredRight, false);
    }

    g.setColour (p.text);
    // The rule ends 2 pixels above the bar's bottom edge.
    g.fillRect (0.0f, (float) getHeight() - 2.0f - 1.5f, (float) getWidth(), 1.5f);

    drawKey (g, presetCluster().toFloat().withTrimmedBottom (3.0f), p.bgButton, 4.0f, 3.0f, 0.0f);
}

void HeaderBar::paintDark (juce::Graphics& g)
{
    const auto& p = palette();
    g.setGradientFill ({ p.bgPanel.withMultipliedAlpha (0.9f), 0.0f, 0.0f, p.bgWindow.withMultipliedAlpha (0.9f), 0.0f,
                         (float) getHeight(), false });
    // Without an argument fillAll uses the current fill, here the vertical gradient just set.
    g.fillAll();
    g.setColour (p.line);
    g.fillRect (0, getHeight() - 1, getWidth(), 1);

    auto block = titleArea.toFloat();
    const auto badgeZone = block.removeFromLeft (juce::jmin (block.getWidth(), 34.0f));
    const auto badge = juce::Rectangle<float> (32.0f, 32.0f).withCentre (badgeZone.getCentre());
    g.setGradientFill ({ p.accent.primary.withMultipliedAlpha (0.2f), badge.getTopLeft(),
                         p.accent.secondary.withMultipliedAlpha (0.2f), badge.getBottomRight(), false });
    g.fillRoundedRectangle (badge, 8.0f);
    drawIcon (g, productIcon(), badge.reduced (6.0f), p.accent.primary, 2.0f);
    skipGap (block, 10.0f);

    // Takes 40 % of the height for the small line and leaves the rest in the block for the kind
    // name: 20 and 30 of 50.
    auto topLine = block.removeFromTop (block.getHeight() * 0.4f);
    const auto markZone = topLine.removeFromLeft (juce::jmin (12.0f, topLine.getWidth()));
    // This is the framework's mark even when the product has its own icon in the badge.
    drawIcon (g, frameworkMark(), juce::Rectangle<float> (12.0f, 12.0f).withCentre (markZone.getCentre()), p.textFaint,
              1.8f);
    skipGap (topLine, 4.0f);
    g.setColour (p.textFaint);
    g.setFont (labelFont (9.5f));
    drawText (g, "ATLAS AUDIO", topLine, juce::Justification::centredLeft, true);
    g.setColour (p.text);
    g.setFont (uiFont (17.0f, 3));
    drawText (g, product.kindName, block, juce::Justification::topLeft, true);

    // The fill comes first, so that the outline stays visible on top of it.
    const auto cluster = presetCluster().toFloat();
    g.setColour (p.bgDeep.withMultipliedAlpha (0.55f));
    g.fillRoundedRectangle (cluster, 8.0f);
    g.setColour (p.line);
    g.drawRoundedRectangle (cluster.reduced (0.5f), 8.0f, 1.0f);
}
} // namespace atlas
