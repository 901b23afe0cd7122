// The base knob's look in the onyx skin: the kit's metal dial, engraved caption and glass value box.
#include "atlas/gui/Knob.h"

#include "atlas/gui/KnobGeometry.h"
#include "atlas/gui/onyx/Elements.h"
#include "atlas/gui/onyx/Shadows.h"

namespace atlas
{
using namespace knobGeometry;

// Builds the dial from the back to the front: ticks, shadow, metal ring, dome, notch, outline and
// focus ring. All sizes except some line and dot widths follow from one radius, so the face keeps
// its proportions at any knob size.
void Knob::paintOnyxDial (juce::Graphics& g)
{
    const auto scale = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto centre = juce::Point<float> (snapToPixels (dialBounds.getCentreX(), scale),
                                            snapToPixels (dialBounds.getCentreY(), scale));
    // Dividing by 1.45 leaves room for the ticks at 1.37 radii. A dial 58 wide gets a radius of
    // 20, with the ticks centred at 27.4 of the 29 available. The centre and the radius are
    // snapped to pixels to keep the edges sharp.
    const auto radius = snapToPixels (dialBounds.getWidth() * 0.5f / 1.45f, scale);
    if (radius <= 0.0f)
        return;

    const juce::Colour tickColour (0xffeeeef2);
    // Eleven dots 27 degrees apart span 270 degrees; the two ends and the middle are larger and
    // brighter.
    for (int i = 0; i <= 10; ++i)
    {
        const auto major = i == 0 || i == 5 || i == 10;
        g.setColour (tickColour.withAlpha (major ? 0.85f : 0.38f));
        g.fillEllipse (circle (onCircle (centre, 1.37f * radius, -sweep + (float) i * juce::degreesToRadians (27.0f)),
                               major ? 3.6f : 2.2f));
    }

    const auto body = circle (centre, 2.0f * radius);
    juce::Path bodyPath;
    bodyPath.addEllipse (body);
    // The lower limits keep a shadow under very small knobs, where the rounded sizes would drop to
    // 0. At radius 20 the blur is 7 and the offset 4.
    onyx::drawShadow (g, bodyPath, juce::Colours::black.withAlpha (0.7f),
                      juce::jmax (2, juce::roundToInt (0.35f * radius)),
                      { 0, juce::jmax (1, juce::roundToInt (0.18f * radius)) }, "knob");

    juce::ColourGradient metal (juce::Colour (0xffd8d8dc), body.getX(), centre.y, juce::Colour (0xff3e3e44),
                                body.getRight(), centre.y, false);
    metal.addColour (0.3, juce::Colour (0xffa4a4aa));
    metal.addColour (0.75, juce::Colour (0xff5e5e64));
    g.setGradientFill (metal);
    g.fillEllipse (body);

    const auto dome = circle (centre, 1.6f * radius);
    juce::ColourGradient domeFill (juce::Colour (0xfffbfbfc), centre.translated (-0.25f * radius, -0.3f * radius),
                                   juce::Colour (0xffc2c2c8), centre.translated (0.8f * radius, 0.5f * radius), true);
    domeFill.addColour (0.6, juce::Colour (0xffe4e4e8));
    g.setGradientFill (domeFill);
    g.fillEllipse (dome);

    // The notch follows the animated value, so it glides to a new setting. It runs from 0.42 to
    // 0.74 radii and thus stays on the dome, which ends at 0.8.
    const auto angle = angleFor (displayAnim.current);
    const auto notchWidth = juce::jmax (1.6f, 0.11f * radius);
    const juce::Line<float> notch (onCircle (centre, 0.42f * radius, angle), onCircle (centre, 0.74f * radius, angle));
    g.setColour (juce::Colours::white.withAlpha (0.55f));
    // Negative shortening lengthens the line. The light copy sticks out by 0.5 on each side and at
    // each end, leaving a bright rim around the dark notch.
    g.drawLine (notch.withShortenedStart (-0.5f).withShortenedEnd (-0.5f), notchWidth + 1.0f);
    g.setColour (juce::Colour (0xff2a2a30));
    g.drawLine (notch, notchWidth);

    g.setColour (juce::Colour (40, 40, 48).withAlpha (0.45f + 0.15f * hoverAnim.current));
    g.drawEllipse (body.reduced (0.5f), 1.0f);

    if (focusShown())
    {
        // Strong enough to find at 75 %, where a hairline would vanish.
        g.setColour (juce::Colour (0xffeeeef1).withAlpha (0.95f));
        // At radius 20 this ring has a radius of 23.5, between the metal edge and the ticks.
        g.drawEllipse (circle (centre, 2.0f * radius + 7.0f), 1.6f);
    }
}

// Draws the parts around the dial. A bare knob has no caption, and its focus frame goes round the
// whole component.
void Knob::paintOnyxCaptionAndValue (juce::Graphics& g)
{
    const bool enabled = isEnabled();
    if (! bare && ! labelBounds.isEmpty())
        onyx::drawEngravedLabel (g, label, (float) getWidth() * 0.5f, (float) labelBounds.getBottom() - 4.0f, 11.5f,
                                 enabled ? 0.92f : 0.5f, (float) getWidth() - 10.0f);

    if (! showValue || valueBounds.isEmpty())
        return;
    onyx::drawGlassBox (g, valueBounds.toFloat(), finish ? finish() : onyx::Finish::purple);
    // While the text entry is open the glass stays but the number is left out, so the two do not
    // overlap.
    if (textEntry == nullptr)
    {
        // "12.5 ms" shows its unit small; a text whose last word holds a digit is all number.
        auto number = currentText();
        juce::String unit;
        const auto blank = number.lastIndexOfChar (' ');
        // The split is at the last blank, so "1 / 4" stays whole because of its final digit, and
        // "Off" because it has no blank.
        if (blank >= 0 && ! number.substring (blank + 1).containsAnyOf ("0123456789"))
        {
            unit = number.substring (blank + 1);
            number = number.substring (0, blank);
        }
        onyx::drawValueAndUnit (g, valueBounds.toFloat(), number, 13.0f, unit, enabled ? 1.0f : 0.5f, false,
                                juce::Colour (0xfff4f4f7));
    }

    if (bare && focusShown())
    {
        g.setColour (juce::Colour (0xffeeeef1).withAlpha (0.7f));
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), 3.5f, 1.2f);
    }
}
} // namespace atlas
