/*
 * Places the knob's dial, caption and value box and draws them for the current skin. updateLayout
 * turns the component's size into dialBounds, labelBounds and valueBounds; paint refreshes them
 * first, then hands over to the dial and text painters, which read those rectangles. The dial
 * follows displayAnim.current rather than value, while the number comes from currentText, so the
 * two can differ while the animation runs. Hover and drag levels only shade the picture here:
 * nothing in the painting changes the parameter or steps an animation.
 */
#include "atlas/gui/Knob.h"

#include "atlas/gui/Drawing.h"
#include "atlas/gui/Fonts.h"
#include "atlas/gui/KnobGeometry.h"

namespace atlas
{
using namespace knobGeometry;

namespace
{
// Angles are in radians clockwise from twelve o'clock, the same convention as angleFor and
// onCircle, so their results can be mixed freely. The path is an open line for stroking, not a
// closed slice.
juce::Path arc (juce::Point<float> centre, float radius, float from, float to)
{
    juce::Path path;
    path.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    return path;
}
} // namespace

//==============================================================================
void Knob::resized() { updateLayout(); }

// Every size is clamped at zero, because a very small knob would otherwise get a negative dial;
// paint skips the dial when its bounds are empty. The text rows keep their heights and the dial
// takes what is left.
void Knob::updateLayout()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto skin = palette().skin;

    if (skin == Skin::instrument)
    {
        // The cap stops a knob from outgrowing its size class, and the spare height is split above
        // and below. With sizeClass 1 in 80 x 120, side is min (84, 80, 70) = 70, the dial's top
        // is (120 - 70 - 40) / 2 = 5, the caption starts at 79 and the value at 96.
        const auto cap = sizeClass == 0 ? 100 : sizeClass == 1 ? 70 : 52;
        const auto side = (float) juce::jmax (0, juce::jmin (h - 36, w, cap));
        dialBounds = { (float) w * 0.5f - side * 0.5f, juce::jmax (0.0f, ((float) h - side - 4.0f - 36.0f) * 0.5f),
                       side, side };
        labelBounds = { 0, juce::roundToInt (dialBounds.getBottom() + 4.0f), w, 17 };
        valueBounds = { 0, labelBounds.getY() + 17, w, 17 };
    }
    else if (skin == Skin::dark)
    {
        // The 36 pixels at the bottom are reserved for two 17 pixel rows and a 2 pixel margin; the
        // dial is centred in the rest. In 80 x 100 the dial is 64 across, the caption starts at 64
        // and the value at 81.
        const auto top = juce::jmax (0, h - 36);
        const auto side = (float) juce::jmax (0, juce::jmin (top, w));
        dialBounds = juce::Rectangle<float> (side, side).withCentre ({ (float) w * 0.5f, (float) top * 0.5f });
        labelBounds = { 0, h - 36, w, 17 };
        valueBounds = { 0, h - 19, w, 17 };
    }
    else if (bare)
    {
        dialBounds = {};
        labelBounds = {};
        valueBounds = getLocalBounds();
    }
    else
    {
        // Here the caption is on top, the value box at the bottom and the dial between them. In 80
        // x 100, rest is 84, the box is 58 wide at y = 81, and the dial gets 84 - 19 - 4 = 61
        // pixels.
        const auto labelHeight = juce::jmin (h, 16);
        labelBounds = { 0, 0, w, labelHeight };
        const auto rest = juce::jmax (0, h - 16);
        const auto boxWidth = juce::jmax (0, juce::jmin (w - 4, 58));
        // The box is never squeezed below 19 pixels: when less is left under the caption, it is
        // centred on that strip instead of being aligned to the bottom.
        const auto boxY = rest >= 19 ? labelHeight + rest - 19 : labelHeight + (rest - 19) / 2;
        valueBounds = { (w - boxWidth) / 2, boxY, boxWidth, 19 };

        const auto above = juce::jmax (0, rest - 19);
        const auto areaHeight = above - juce::jmin (4, above);
        const auto side = (float) juce::jmax (0, juce::jmin (areaHeight, w, 64));
        dialBounds = juce::Rectangle<float> (side, side)
                         .withCentre ({ (float) w * 0.5f, (float) labelHeight + (float) areaHeight * 0.5f });
    }
}

Accent Knob::accent() const { return useAccentOverride ? accentOverride : palette().accent; }

//==============================================================================
void Knob::paint (juce::Graphics& g)
{
    updateLayout(); // the skin may have changed since the last resize
    // Read once, so that the transparency layer begun here is certain to be matched by the end
    // call below; the two must stay paired.
    const bool disabled = ! isEnabled();
    if (disabled)
        g.beginTransparencyLayer (0.4f);

    const auto skin = palette().skin;
    if (skin == Skin::onyx)
    {
        if (! bare && ! dialBounds.isEmpty())
            paintOnyxDial (g);
        paintOnyxCaptionAndValue (g);
    }
    else
    {
        if (! dialBounds.isEmpty())
        {
            if (skin == Skin::dark)
                paintDarkDial (g);
            else
                paintInstrumentDial (g);
        }
        paintCaptionAndValue (g);
    }

    if (disabled)
        g.endTransparencyLayer();
}

void Knob::paintDarkDial (juce::Graphics& g)
{
    const auto& p = palette();
    const auto colours = accent();
    const auto hover = hoverAnim.current;
    const auto drag = dragAnim.current;
    const auto r = dialBounds.getWidth() * 0.5f;
    const auto centre = dialBounds.getCentre();
    const auto angle = angleFor (displayAnim.current);
    // Angle 0 is twelve o'clock, so a bipolar arc grows left or right from the top and a unipolar
    // one grows from the lower left end. A value of 0.75 gives 0.75 * 270 - 135 = 67.5 degrees.
    const auto origin = style == Style::bipolar ? 0.0f : -sweep;
    const auto trackRadius = 0.86f * r;
    const auto t = juce::jmax (0.095f * r, 2.5f);
    const auto stroke = [] (float width)
    { return juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded); };

    // The radial shadow has faded out before the edge of the slightly larger ellipse it fills,
    // which keeps a hard rim from showing.
    g.setGradientFill ({ juce::Colours::black.withAlpha (0.55f), centre.translated (0.0f, 0.12f * r),
                         juce::Colours::transparentBlack, centre.translated (1.05f * r, 0.12f * r), true });
    g.fillEllipse (circle (centre.translated (0.0f, 0.1f * r), 2.2f * r));

    g.setColour (juce::Colours::white.withAlpha (0.06f + 0.03f * hover));
    g.strokePath (arc (centre, trackRadius, -sweep, sweep), stroke (t));

    // At the origin there is no arc to show, and the rounded stroke ends would still leave a
    // coloured blob.
    if (std::abs (angle - origin) > 0.001f)
    {
        const auto valueArc = arc (centre, trackRadius, juce::jmin (origin, angle), juce::jmax (origin, angle));
        const juce::ColourGradient gradient (colours.secondary, centre.x - r, centre.y + r, colours.primary,
                                             centre.x + r, centre.y - r, false);
        const auto glow = 0.15f * drag + 0.1f * hover + 0.1f;
        // The glow is three strokes laid from widest to narrowest: 3.7, 2.8 and 1.9 times t, at a
        // third, a half and all of the glow opacity. Each pass fades a fresh copy, as
        // multiplyOpacity changes the gradient it is called on.
        for (int n = 3; n >= 1; --n)
        {
            auto faded = gradient;
            faded.multiplyOpacity (glow / (float) n);
            g.setGradientFill (faded);
            g.strokePath (valueArc, stroke ((0.9f * (float) n + 1.0f) * t));
        }
        g.setGradientFill (gradient);
        g.strokePath (valueArc, stroke (t));
    }

    const auto capRadius = 0.64f * r;
    const auto cap = circle (centre, 2.0f * capRadius);
    g.setGradientFill ({ p.bgHover.brighter (0.1f * hover + 0.05f), centre.x, cap.getY(), p.bgWindow, centre.x,
                         cap.getBottom(), false });
    g.fillEllipse (cap);
    const juce::ColourGradient highlight (juce::Colours::white.withAlpha (0.16f), centre.x, cap.getY(),
                                          juce::Colours::transparentWhite, centre.x, centre.y, false);
    g.setGradientFill (highlight);
    g.fillEllipse (cap);
    // The rim is stroked with the highlight gradient still set, so it is bright at the top and
    // gone by the middle. Setting another colour before this line would change that.
    g.drawEllipse (cap.reduced (0.5f), 1.0f);

    g.setColour (p.text.withAlpha (0.92f));
    g.drawLine ({ onCircle (centre, 0.38f * capRadius, angle), onCircle (centre, 0.82f * capRadius, angle) },
                juce::jmax (0.07f * r, 2.0f));

    const auto tip = onCircle (centre, trackRadius, angle);
    g.setColour (colours.primary.withAlpha (0.25f + 0.25f * drag));
    g.fillEllipse (circle (tip, 2.48f * t));
    g.setColour (juce::Colours::white.withAlpha (0.95f));
    g.fillEllipse (circle (tip, 1.24f * t));

    if (focusShown())
    {
        g.setColour (colours.primary.withAlpha (0.8f));
        // The ring's diameter is the cap's, 2 * 0.64 * r, plus 8, which puts it 4 pixels outside
        // the cap.
        g.drawEllipse (circle (centre, 1.28f * r + 8.0f), 1.5f);
    }
}

void Knob::paintInstrumentDial (juce::Graphics& g)
{
    const auto& p = palette();
    const auto accentColour = mutedAccent (accent());
    const auto hover = hoverAnim.current;
    const auto drag = dragAnim.current;
    const auto r = dialBounds.getWidth() * 0.5f;
    const auto centre = dialBounds.getCentre();
    const auto shown = displayAnim.current;
    const auto origin = style == Style::bipolar ? 0.5f : 0.0f;
    const auto litFrom = juce::jmin (shown, origin);
    const auto litTo = juce::jmax (shown, origin);

    const auto unlit = p.textOff.interpolatedWith (p.textDim, 0.18f + 0.22f * juce::jmax (hover, drag));
    const auto lit = sizeClass == 0 ? accentColour.darker (0.2f) : p.text;
    for (int i = 0; i <= 10; ++i)
    {
        const auto position = (float) i / 10.0f;
        const auto major = i == 0 || i == 5 || i == 10;
        const auto size = major ? juce::jmax (0.068f * r, 3.4f) : juce::jmax (0.05f * r, 2.6f);
        // A dot within the lit range is fully lit; outside it, the light fades over 0.05, half the
        // spacing between dots, so dots fade in as the value nears them. Unipolar at 0.47, the dot
        // at 0.5 is 0.03 outside and lit by 0.4, while the one at 0.6 is dark. The origin's own
        // dot is lit at any value.
        const auto outside = position < litFrom ? litFrom - position : position > litTo ? position - litTo : 0.0f;
        const auto litAmount = juce::jlimit (0.0f, 1.0f, 1.0f - outside / 0.05f);
        g.setColour (unlit.interpolatedWith (lit, litAmount));
        g.fillEllipse (circle (onCircle (centre, r - size * 0.5f - 0.5f, angleFor (position)), size));
    }

    const auto capRadius = (sizeClass == 2 ? 0.7f : 0.75f) * r;
    const auto base = sizeClass == 0 ? accentColour : sizeClass == 1 ? p.text.brighter (0.03f) : p.bgPanel;
    const auto capColour = base.interpolatedWith (sizeClass == 1 ? p.textDim : juce::Colours::white, 0.08f * hover);
    const auto cap = circle (centre, 2.0f * capRadius);

    // The cap rises under the hovering mouse and sinks while dragged.
    const auto lift = (1.0f + 0.3f * hover - 0.45f * drag) * juce::jmax (0.06f * capRadius, 1.5f);
    g.setColour (juce::Colours::black.withAlpha (0.07f));
    g.fillEllipse (cap.expanded (1.5f).translated (0.0f, 1.8f * lift));
    g.setColour (juce::Colours::black.withAlpha (sizeClass == 2 ? 0.24f : 0.17f));
    g.fillEllipse (cap.translated (0.0f, lift));

    g.setGradientFill ({ capColour.brighter (0.08f), centre.x, cap.getY(), capColour.darker (0.12f), centre.x,
                         cap.getBottom(), false });
    g.fillEllipse (cap);
    const auto gloss = sizeClass == 0 ? 0.35f : sizeClass == 1 ? 0.16f : 0.9f;
    g.setGradientFill ({ juce::Colours::white.withAlpha (gloss), centre.x, cap.getY(), juce::Colours::transparentWhite,
                         centre.x, centre.y - 0.1f * capRadius, false });
    g.fillEllipse (cap);
    g.setGradientFill ({ juce::Colours::transparentBlack, centre.x, centre.y,
                         juce::Colours::black.withAlpha (sizeClass == 2 ? 0.28f : 0.22f), centre.x, cap.getBottom(),
                         false });
    g.fillEllipse (cap);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.drawEllipse (cap.reduced (1.0f), 0.8f);

    const auto pointerWidth = juce::jmax (0.095f * capRadius, 2.5f);
    const auto angle = angleFor (shown);
    juce::Path pointer;
    pointer.startNewSubPath (onCircle (centre, 0.3f * capRadius, angle));
    // The rounded end reaches half a pointer width past this point, leaving about a third of a
    // width to the cap's edge.
    pointer.lineTo (onCircle (centre, capRadius - 0.85f * pointerWidth, angle));
    // The medium cap is filled from the text colour, so a pointer in that colour would vanish into
    // it.
    g.setColour (sizeClass == 1 ? p.bgRaised : p.text);
    g.strokePath (pointer, { pointerWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });

    if (focusShown())
    {
        g.setColour (p.text);
        g.drawEllipse (circle (centre, 2.0f * capRadius + 9.0f), 2.0f);
    }
}

//==============================================================================
void Knob::paintCaptionAndValue (juce::Graphics& g)
{
    const auto& p = palette();
    const bool enabled = isEnabled();
    const auto instrument = p.skin == Skin::instrument;
    const auto captionSize = ! instrument ? 12.0f : sizeClass == 0 ? 14.0f : sizeClass == 1 ? 12.5f : 12.0f;
    const auto valueSize = ! instrument ? 13.0f : sizeClass == 0 ? 15.0f : sizeClass == 1 ? 13.5f : 12.5f;

    g.setFont (uiFont (captionSize, 1));
    g.setColour (enabled ? p.textDim.interpolatedWith (p.text, 0.5f * juce::jmax (dragAnim.current, hoverAnim.current))
                         : p.textFaint);
    drawFittedText (g, displayCaps (label), labelBounds, juce::Justification::centred, 1, 0.75f);

    // The number is left out while a text entry exists, so the old value isn't drawn along with
    // what is being typed.
    if (showValue && textEntry == nullptr)
    {
        g.setFont (valueFont (valueSize, 2));
        g.setColour (enabled ? p.text : p.textFaint);
        drawFittedText (g, currentText(), valueBounds, juce::Justification::centred, 1, 0.8f);
    }
}
} // namespace atlas
