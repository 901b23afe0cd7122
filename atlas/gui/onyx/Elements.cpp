/*
 * Draws the small parts from which the onyx controls are built: glass wells, engraved captions,
 * values with units, and lamps. Each function paints straight into the given graphics context and
 * keeps no state between calls, apart from the two fixed lamp palettes in drawSocket. Text is
 * measured first, tightened and then shrunk within a limit, and drawn last. drawValueAndUnit takes
 * its fonts and width from fitValueFonts, which starts from valueFontsFor, and drawSocket picks
 * colours for drawLamp.
 */
#include "atlas/gui/onyx/Elements.h"

#include "atlas/gui/Fonts.h"
#include "atlas/gui/Palette.h"
#include "atlas/gui/onyx/Shadows.h"

namespace atlas::onyx
{
namespace
{
// Asks the palette on each call, so fonts follow a change of skin at the next paint.
bool onyxSkin() { return palette().skin == Skin::onyx; }
} // namespace

// Paints from the back to the front: a dark halo, the well's gradient, the shadow inside its rim,
// a faint sheen and last a light line along the lower edge.
void drawGlassBox (juce::Graphics& g, juce::Rectangle<float> area, Finish finish)
{
    const auto& colours = coloursOf (finish);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRoundedRectangle (area.expanded (1.0f), 3.5f);

    juce::Path well;
    well.addRoundedRectangle (area, 2.5f);
    g.setGradientFill ({ colours.wellTop, 0.0f, area.getY(), colours.wellBottom, 0.0f, area.getBottom(), false });
    g.fillPath (well);

    {
        // The clip keeps the shadow and the sheen inside the rounded well. It must end with this
        // block, because the light line further down lies 1.2 below the area and would be cut off.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (well);
        juce::Path frame;
        frame.addRectangle (area.expanded (8.0f));
        frame.addRoundedRectangle (area.expanded (1.0f), 3.0f);
        // Even-odd filling turns the inner rectangle into a hole, which leaves a ring around the
        // well. The ring's shadow falls inwards and makes the well look sunken; without the hole
        // it would cover the whole well.
        frame.setUsingNonZeroWinding (false);
        drawShadow (g, frame, juce::Colours::black.withAlpha (0.9f), 6, { 0, 2 }, "glass");
        g.setGradientFill ({ juce::Colours::white.withAlpha (0.07f), area.getTopLeft(), juce::Colours::transparentWhite,
                             area.getTopLeft() + juce::Point<float> (area.getWidth(), area.getHeight()) * 0.4f,
                             false });
        g.fillRect (area);
    }

    g.setColour (colours.light.withAlpha (0.22f));
    g.drawLine (area.getX() + 3.0f, area.getBottom() + 1.2f, area.getRight() - 3.0f, area.getBottom() + 1.2f, 0.8f);
}

// Draws the same glyphs twice, a dark copy 0.8 below the baseline and a light one on it, which
// gives the cut-in look.
void drawEngravedLabel (juce::Graphics& g, const juce::String& text, float centreX, float baselineY, float size,
                        float alpha, float maxWidth)
{
    const auto caps = text.toUpperCase();
    auto font = (onyxSkin() ? faceFont (Face::number, 0, size * 1.355f) : faceFont (Face::interface, 3, size * 1.12f))
                    .withExtraKerningFactor (0.08f);
    // Kerning is added after the last letter too. Taking that one gap off keeps the visible
    // letters centred on centreX.
    const auto widthOf = [&caps] (const juce::Font& f)
    { return f.getStringWidthFloat (caps) - f.getExtraKerningFactor() * f.getHeight(); };

    auto width = widthOf (font);
    if (maxWidth > 0.0f && width > maxWidth)
    {
        font.setExtraKerningFactor (0.03f);
        width = widthOf (font);
        if (width > maxWidth)
        {
            // The height shrinks by at most a fifth. With maxWidth 65.6, a width of 80 gives a
            // factor of 0.82 and fits, while a width of 100 would need 0.656, gets 0.8 and still
            // sticks out on both sides.
            font.setHeight (font.getHeight() * juce::jmax (maxWidth / width, 0.8f));
            width = widthOf (font);
        }
    }

    const auto left = (float) juce::roundToInt (centreX - width * 0.5f);
    g.setColour (juce::Colours::black.withAlpha (0.35f * alpha));
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, caps, left, baselineY + 0.8f);
    glyphs.draw (g);
    g.setColour (juce::Colour (0xfff2f2f5).withAlpha (alpha));
    // A count of -1 moves all glyphs, so the arrangement laid out for the dark copy serves the
    // light one as well.
    glyphs.moveRangeOfGlyphs (0, -1, 0.0f, -0.8f);
    glyphs.draw (g);
}

// The number's size passes through legibleValueSize but the unit's does not: the unit is 0.72 of
// the requested size, times the face's own factor. At size 14 that makes a height of about 13.7 in
// the onyx skin and 11.3 otherwise.
ValueFonts valueFontsFor (float size)
{
    const auto numberSize = legibleValueSize (size);
    if (onyxSkin())
        return { faceFont (Face::number, 0, numberSize * 1.355f, true).withExtraKerningFactor (0.02f),
                 faceFont (Face::number, 0, 0.72f * size * 1.355f).withExtraKerningFactor (0.02f) };
    return { faceFont (Face::interface, 3, numberSize * 1.08f, true),
             faceFont (Face::interface, 2, 0.72f * size * 1.12f) };
}

ValueFonts fitValueFonts (const juce::String& number, const juce::String& unit, float size, float maxWidth,
                          float& width)
{
    auto fonts = valueFontsFor (size);
    const auto widthWith = [&] (const ValueFonts& f)
    {
        // The gap of 3 and the rounding up must match where drawValueAndUnit places the unit, or
        // centred values drift.
        return std::ceil (f.number.getStringWidthFloat (number))
               + (unit.isEmpty() ? 0.0f : std::ceil (f.unit.getStringWidthFloat (unit)) + 3.0f);
    };

    width = widthWith (fonts);
    if (width > maxWidth)
    {
        fonts.number.setExtraKerningFactor (0.0f);
        fonts.unit.setExtraKerningFactor (0.0f);
        width = widthWith (fonts);
        if (width > maxWidth)
        {
            // A width of 60 in 52.8 gives 0.88, and a width of 80 stops at 0.78. The gap of 3 does
            // not shrink and the widths round up again, so the result can end slightly above
            // maxWidth; callers should use the width they get back.
            const auto squeeze = juce::jmax (0.78f, maxWidth / width);
            fonts.number.setHeight (fonts.number.getHeight() * squeeze);
            fonts.unit.setHeight (fonts.unit.getHeight() * squeeze);
            width = widthWith (fonts);
        }
    }
    return fonts;
}

void drawValueAndUnit (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& number, float size,
                       const juce::String& unit, float alpha, bool leftAligned, juce::Colour colour)
{
    float width = 0.0f;
    const auto [numberFont, unitFont] = fitValueFonts (number, unit, size, area.getWidth(), width);
    const auto left = leftAligned ? area.getX() : area.getCentreX() - width * 0.5f;
    // Centres the span from ascent to descent on the area. With the centre at 20, an ascent of 12
    // and a descent of 4, the baseline is 24 and the text reaches from 12 to 28. The unit shares
    // this baseline, although its font is smaller.
    const auto baseline = area.getCentreY() + 0.5f * (numberFont.getAscent() - numberFont.getDescent());
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (numberFont, number, left, baseline);
    g.setColour (colour.withMultipliedAlpha (alpha));
    glyphs.draw (g);

    if (unit.isNotEmpty())
    {
        juce::GlyphArrangement unitGlyphs;
        unitGlyphs.addLineOfText (unitFont, unit, left + std::ceil (numberFont.getStringWidthFloat (number)) + 3.0f,
                                  baseline);
        g.setColour (juce::Colour (0xffc4c4cc).withMultipliedAlpha (alpha));
        unitGlyphs.draw (g);
    }
}

void drawLamp (juce::Graphics& g, juce::Point<float> centre, float radius, const LampColours& colours)
{
    const auto circle = [centre] (float diameter, float dy = 0.0f)
    { return juce::Rectangle<float> (diameter, diameter).withCentre (centre.translated (0.0f, dy)); };

    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillEllipse (circle (2.8f * radius, 1.0f));
    g.setColour (juce::Colour (0xffb9b9be));
    g.fillEllipse (circle (2.6f * radius));

    // The glow goes over the bezel but under the lamp's body. It reaches 3.5 radii from the
    // centre, so whoever repaints a lamp must cover at least that much.
    if (! colours.glow.isTransparent())
    {
        g.setGradientFill (
            { colours.glow, centre, colours.glow.withAlpha (0.0f), centre.translated (3.5f * radius, 0.0f), true });
        g.fillEllipse (circle (7.0f * radius));
    }

    juce::ColourGradient lamp (colours.centre, centre.translated (-1.0f, -1.0f), colours.rim,
                               centre.translated (radius, 0.0f), true);
    lamp.addColour (0.4, colours.middle);
    g.setGradientFill (lamp);
    g.fillEllipse (circle (2.0f * radius));
}

void drawSocket (juce::Graphics& g, juce::Point<float> centre, bool lit, float radius)
{
    static const LampColours litLamp { juce::Colours::white.withAlpha (0.45f), juce::Colour (0xffffffff),
                                       juce::Colour (0xffe8e8ec), juce::Colour (0xff9a9aa2) };
    // The transparent glow makes drawLamp skip the halo for a dark lamp.
    static const LampColours darkLamp { juce::Colours::transparentBlack, juce::Colour (0xff58585e),
                                        juce::Colour (0xff2c2c30), juce::Colour (0xff141416) };
    drawLamp (g, centre, radius, lit ? litLamp : darkLamp);
}
} // namespace atlas::onyx
