/*
 * Drawing helpers for text, icons, focus rings and keys, all painting into the Graphics they are
 * given. Text is fitted by adjusting a copy of the current font, and icons by scaling a copy of
 * the path. Most helpers leave their own colour set in the context, while drawText puts the
 * caller's font back.
 */
#include "atlas/gui/Drawing.h"

#include "atlas/gui/Palette.h"

namespace atlas
{
juce::Font fitFontToWidth (juce::Font font, const juce::String& text, float width)
{
    if (font.getStringWidthFloat (text) > width && font.getExtraKerningFactor() > 0.0f)
        font.setExtraKerningFactor (0.0f);
    // Measured again because dropping the kerning may have been enough. In a width of 90, a text
    // of 100 is scaled by 0.9; one of 150 would need 0.6, stops at 0.8 and still takes 120, so it
    // is left to the caller to cut it.
    if (const auto textWidth = font.getStringWidthFloat (text); textWidth > width)
        font.setHorizontalScale (font.getHorizontalScale() * juce::jmax (0.8f, width / textWidth));
    return font;
}

void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
               juce::Justification justification, bool useEllipsis)
{
    if (text.isEmpty() || area.isEmpty())
        return;

    const auto original = g.getCurrentFont();
    g.setFont (fitFontToWidth (original, text, area.getWidth()));
    g.drawText (text, area, justification, useEllipsis);
    g.setFont (original);
}

void drawFittedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                     juce::Justification justification, int maxLines, float minimumHorizontalScale)
{
    g.drawFittedText (text, area, justification, maxLines, minimumHorizontalScale);
}

void drawSingleLineText (juce::Graphics& g, const juce::String& text, float x, float baselineY,
                         juce::Justification justification)
{
    if (text.isEmpty())
        return;
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (g.getCurrentFont(), text, x, baselineY);
    // The last argument counts whitespace too, so leading and trailing spaces shift the text. The
    // range 0, -1 means all glyphs.
    const auto width = glyphs.getBoundingBox (0, -1, true).getWidth();
    if (justification.testFlags (juce::Justification::horizontallyCentred))
        glyphs.moveRangeOfGlyphs (0, -1, -width * 0.5f, 0.0f);
    else if (justification.testFlags (juce::Justification::right))
        glyphs.moveRangeOfGlyphs (0, -1, -width, 0.0f);
    glyphs.draw (g);
}

namespace
{
// Tells whether a word stays as written. Units match exactly, including case. Otherwise one ASCII
// lower-case letter is enough to refuse, and one to four capitals are needed: "A/B" counts two and
// stays, "Gain" fails at its "a", and "12" has no letters.
bool keepsItsCase (const juce::String& word)
{
    static const juce::StringArray units { "dB", "Hz", "kHz", "dBTP", "LUFS", "LU" };
    if (units.contains (word))
        return true;

    int letters = 0;
    for (auto c : word)
    {
        const bool lower = c >= 'a' && c <= 'z';
        const bool upper = c >= 'A' && c <= 'Z';
        if (lower)
            return false;
        letters += upper ? 1 : 0;
    }
    return letters >= 1 && letters <= 4;
}
} // namespace

// Each space-separated word is judged by itself, so "Gain in dB" becomes "GAIN IN dB".
juce::String displayCaps (const juce::String& text)
{
    juce::StringArray words;
    words.addTokens (text, " ", "");
    for (auto& word : words)
        if (! keepsItsCase (word))
            word = word.toUpperCase();
    return words.joinIntoString (" ");
}

void drawIcon (juce::Graphics& g, const juce::Path& icon, juce::Rectangle<float> area, juce::Colour colour,
               float strokeWidth)
{
    // The shorter side decides: an area of 48 x 36 gives a scale of 1.5, and the grid's centre
    // (12, 12), now at (18, 18), is moved to the area's centre. An empty area draws nothing.
    const auto scale = juce::jmin (area.getWidth(), area.getHeight()) / 24.0f;
    if (scale <= 0.0f)
        return;
    auto placed = icon;
    placed.applyTransform (juce::AffineTransform::scale (scale).translated (area.getCentreX() - 12.0f * scale,
                                                                            area.getCentreY() - 12.0f * scale));
    g.setColour (colour);
    // The path is scaled before it is stroked, so strokeWidth is in the context's units and does
    // not grow with the icon.
    g.strokePath (placed,
                  juce::PathStrokeType (strokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawFocusRing (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius)
{
    g.setColour (palette().skin == Skin::instrument ? palette().text : activeAccent());
    // The radius grows with the rectangle to keep the corners concentric. The stroke is centred on
    // its outline, so it covers 2 to 4 pixels outside the area, and the component drawing it needs
    // that much room.
    g.drawRoundedRectangle (area.expanded (3.0f), cornerRadius + 3.0f, 2.0f);
}

void drawOnyxFocusRing (juce::Graphics& g, juce::Rectangle<int> bounds, float cornerRadius)
{
    g.setColour (juce::Colour (0xfff4f4f7));
    g.drawRoundedRectangle (bounds.toFloat().reduced (0.5f), cornerRadius, 1.5f);
}
} // namespace atlas

namespace atlas
{
juce::Rectangle<float> drawKey (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float cornerRadius,
                                float depth, float pressed)
{
    g.setColour (juce::Colours::black.withAlpha (0.12f));
    g.fillRoundedRectangle (area.translated (0.0f, 1.0f), cornerRadius);
    g.setColour (colour.darker (0.32f));
    g.fillRoundedRectangle (area, cornerRadius);

    // The trimmed strip at the bottom shows the dark base. With a depth of 4, the face leaves 4
    // pixels of it at rest and, moved down by 2.8, 1.2 when fully pressed.
    const auto face = area.withTrimmedBottom (depth).translated (0.0f, depth * 0.7f * pressed);
    g.setColour (colour);
    g.fillRoundedRectangle (face, cornerRadius);

    const auto highlight = colour.getBrightness() > 0.6f ? 0.55f : 0.22f;
    g.setColour (juce::Colours::white.withAlpha (highlight));
    g.fillRect (face.reduced (cornerRadius, 0.0f).withHeight (1.0f).translated (0.0f, 0.5f));
    return face;
}
} // namespace atlas
