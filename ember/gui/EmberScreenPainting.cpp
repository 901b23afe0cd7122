// The screen's painting: a background of faint rings and a plot of the decay curve, each cached as
// an image at the device's resolution and drawn on whole device pixels.
#include "ember/gui/EmberScreen.h"

#include "atlas/gui/Drawing.h"
#include "atlas/gui/Fonts.h"
#include "atlas/gui/RenderScale.h"
#include "atlas/gui/Palette.h"

#include <cmath>

namespace ember
{
namespace
{
const juce::Colour screenBlack { 0xff050506 };
const juce::Colour ink { 0xffeeeef1 };
const juce::Colour brightInk { 0xfff4f4f7 };

/** The screen's labels: the onyx number face (proportional figures), else the interface face. */
juce::Font screenFont (float size, int weight)
{
    return atlas::palette().skin == atlas::Skin::onyx
               ? atlas::faceFont (atlas::Face::number, weight > 3 ? 4 : 0, size * 1.355f).withExtraKerningFactor (0.02f)
               : atlas::faceFont (atlas::Face::interface, weight, size * 1.12f);
}

/** Where the frozen screen's label goes, right-aligned at the plot's top. */
juce::Rectangle<float> freezeLabelBox (float plotWidth) { return { plotWidth - 204.0f, 10.0f, 196.0f, 18.0f }; }

void drawScreenText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                     juce::Justification justification, float size, int weight, float alpha, bool useEllipsis = false)
{
    g.setFont (screenFont (size, weight));
    g.setColour (ink.withAlpha (alpha));
    atlas::drawText (g, text, area, justification, useEllipsis);
}

void drawDottedLine (juce::Graphics& g, juce::Line<float> line)
{
    static constexpr float pattern[] { 1.0f, 5.0f };
    g.setColour (ink.withAlpha (0.11f));
    g.drawDashedLine (line, pattern, 2, 1.0f);
}

juce::String secondsLabel (float seconds)
{
    const auto whole = std::abs (seconds - std::round (seconds)) < 0.001f;
    return (whole ? juce::String (juce::roundToInt (seconds)) : juce::String (seconds, 1)) + " s";
}

/** Where the curve meets a time far above the axis (up to a million seconds at a ringing line):
    kept within reach of the rasteriser, well outside the picture. */
float limitedY (float y, float height) { return juce::jmax (y, -8.0f * juce::jmax (height, 1.0f)); }

/** The parts of a background ring (an ellipse 3 r wide and 2 r high, turned by -0.12 radians and
    centred on centre) that cross view, as open paths reaching a point beyond it at each end.
    The rings are many times larger than the screen: stroking them whole cost more than the rest
    of the editor's first paint. */
juce::Path visibleArcs (float radius, juce::Point<float> centre, juce::Rectangle<float> view)
{
    // Steps short enough that a chord strays less than a twentieth of a unit from the curve,
    // whose tightest bend (at the ends of the long axis) has a radius of 2.25 r.
    const auto step = std::sqrt (8.0f * 0.05f / (2.25f * radius));
    const auto steps = (int) std::ceil (juce::MathConstants<float>::twoPi / step);
    const auto turn = juce::AffineTransform::rotation (-0.12f).translated (centre);
    const auto pointAt = [&] (int k)
    {
        const auto angle = juce::MathConstants<float>::twoPi * (float) k / (float) steps;
        return juce::Point<float> (1.5f * radius * std::cos (angle), radius * std::sin (angle)).transformedBy (turn);
    };

    const auto seen = [&] (int k)
    { return view.intersects (juce::Rectangle<float> (pointAt (k), pointAt (k + 1)).expanded (0.5f)); };

    // Start where the ring is out of sight, so no part is stroked twice where the angle wraps.
    int start = 0;
    while (start < steps && seen (start))
        ++start;

    juce::Path arcs;
    bool drawing = false;
    for (int k = start; k < start + steps; ++k)
    {
        if (! seen (k))
        {
            drawing = false;
            continue;
        }
        if (! drawing)
            arcs.startNewSubPath (pointAt (k));
        arcs.lineTo (pointAt (k + 1));
        drawing = true;
    }
    return arcs;
}

juce::Image newImage (int width, int height, float scale)
{
    return { juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) width * scale)),
             juce::jmax (1, juce::roundToInt ((float) height * scale)), true };
}
/** The screen's background over a width x height screen, at scale pixels per unit. It depends on
    nothing else, so it can render on any thread. */
juce::Image renderBackground (int width, int height, float scale)
{
    auto background = newImage (width, height, scale);
    juce::Graphics g (background);
    g.addTransform (juce::AffineTransform::scale (scale));

    const auto area = juce::Rectangle<int> (width, height).toFloat();
    const auto w = area.getWidth(), h = area.getHeight();
    g.setColour (screenBlack);
    g.fillRect (area);
    g.reduceClipRegion (juce::Rectangle<int> (width, height));

    // Faint rings around a centre far below and left of the view.
    const auto centre = juce::Point<float> (area.getX() - 0.25f * w, area.getY() + 1.9f * h);
    int i = 0;
    for (float radius = 300.0f; radius < 2200.0f; radius += (float) ((37 * i) % 23 + 9), ++i)
    {
        const auto thickness = (float) ((13 * i) % 7 + 3);
        g.setColour (juce::Colour (205, 205, 212).withAlpha (std::abs (std::sin (1.7f * (float) i)) * 0.014f + 0.008f));
        g.strokePath (visibleArcs (radius, centre, area.expanded (thickness)), juce::PathStrokeType (thickness));
    }

    // The middle darkened, so the rings show toward the edges.
    g.setGradientFill (juce::ColourGradient (screenBlack.withAlpha (0.7f), area.getX() + 0.5f * w,
                                             area.getY() + 0.45f * h, screenBlack.withAlpha (0.0f), area.getX(),
                                             area.getY(), true));
    g.fillRect (area);
    return background;
}
} // namespace

void EmberScreen::paint (juce::Graphics& g)
{
    const auto s = atlas::stableRenderScale (g, *this, 2.0f, 4.0f);
    const auto newBackgroundKey = backgroundKeyFor (s);
    if (newBackgroundKey != backgroundKey)
    {
        if (nextBackground.valid() && nextBackgroundKey == newBackgroundKey)
            background = nextBackground.get();
        else
            background = renderBackground (getWidth(), getHeight(), s);
        backgroundKey = newBackgroundKey;
        plotKey.clear();
    }
    drawAligned (g, background, {}, s);

    if (plotArea.getWidth() <= 0 || plotArea.getHeight() <= 0)
        return;
    const auto newPlotKey = plotKeyFor (backgroundKey);
    if (newPlotKey != plotKey)
    {
        renderPlot (s);
        plotKey = newPlotKey;
    }
    drawAligned (g, plot, plotArea.getPosition(), s);
}

void EmberScreen::resized()
{
    const auto likelyScale = atlas::likelyRenderScale (*this, 2.0f, 4.0f);
    const auto likelyKey = backgroundKeyFor (likelyScale);
    if (getWidth() <= 0 || getHeight() <= 0 || likelyKey == backgroundKey || likelyKey == nextBackgroundKey)
        return;
    // The rings take a good part of the first paint: they render meanwhile.
    nextBackgroundKey = likelyKey;
    nextBackground = std::async (std::launch::async, renderBackground, getWidth(), getHeight(), likelyScale);
}

juce::String EmberScreen::backgroundKeyFor (float scale) const
{
    return juce::String (getWidth()) + "x" + juce::String (getHeight()) + "@" + juce::String (scale) + " skin "
           + juce::String ((int) atlas::palette().skin);
}

juce::String EmberScreen::plotKeyFor (const juce::String& backgroundKeyToUse) const
{
    juce::StringArray parts { backgroundKeyToUse, plotArea.toString() };
    for (const auto value : { snapshot.decay, snapshot.lowDecay, snapshot.highDecay, snapshot.lowCut, snapshot.highCut,
                              snapshot.style, snapshot.size, snapshot.modulation, snapshot.sampleRate, yMax })
        parts.add (juce::String (value, 9));
    parts.add (snapshot.freeze ? "frozen" : "running");
    parts.add (juce::String (activeItem()) + "/" + juce::String (dragItem));
    parts.add (mouseInside ? "inside" : "outside");
    return parts.joinIntoString (" ");
}

void EmberScreen::drawAligned (juce::Graphics& g, const juce::Image& image, juce::Point<int> at, float scale) const
{
    // The offset from the window's origin, so the image's pixels fall on the device's pixels.
    juce::Point<int> offset;
    for (const auto* c = static_cast<const juce::Component*> (this); c != nullptr && c->getParentComponent() != nullptr;
         c = c->getParentComponent())
        offset += c->getPosition();

    const auto aligned = [scale] (int from, int position)
    { return (float) std::round ((float) (from + position) * scale) / scale - (float) from; };
    g.drawImageTransformed (
        image,
        juce::AffineTransform::scale (1.0f / scale).translated (aligned (offset.x, at.x), aligned (offset.y, at.y)));
}

void EmberScreen::renderPlot (float scale)
{
    plot = newImage (plotArea.getWidth(), plotArea.getHeight(), scale);
    juce::Graphics g (plot);
    g.drawImageAt (background, -juce::roundToInt ((float) plotArea.getX() * scale),
                   -juce::roundToInt ((float) plotArea.getY() * scale));
    g.addTransform (juce::AffineTransform::scale (scale));

    const auto geo = geometry();
    paintGrid (g, geo);

    // Outside the cuts the wet signal is filtered away.
    const auto lowX = geo.xOf (snapshot.lowCut), highX = geo.xOf (snapshot.highCut);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, lowX, geo.height));
    g.fillRect (juce::Rectangle<float> (highX, 0.0f, geo.width - highX, geo.height));

    if (snapshot.freeze)
        g.beginTransparencyLayer (0.4f);
    paintCurve (g, geo);
    if (snapshot.freeze)
        g.endTransparencyLayer();

    {
        const juce::Graphics::ScopedSaveState keep (g);
        if (snapshot.freeze) // the lines pass behind the label, not through it
        {
            const auto box = freezeLabelBox (geo.width);
            const auto textWidth = screenFont (12.0f, 3).getStringWidthFloat ("FREEZE");
            g.excludeClipRegion (
                box.withLeft (box.getRight() - textWidth).expanded (4.0f, 0.0f).getSmallestIntegerContainer());
        }
        for (const auto item : { lowCutLine, highCutLine })
        {
            static constexpr float pattern[] { 4.0f, 3.0f };
            const auto x = item == lowCutLine ? lowX : highX;
            g.setColour (ink.withAlpha (activeItem() == item ? 0.85f : 0.4f));
            g.drawDashedLine ({ x, 6.0f, x, geo.height - 24.0f }, pattern, 2, 1.2f);
        }
    }

    paintHandlesAndReadout (g, geo);
}

void EmberScreen::paintGrid (juce::Graphics& g, const Geometry& geo) const
{
    static constexpr std::pair<double, const char*> frequencies[] { { 50.0, "50" },   { 100.0, "100" },
                                                                    { 200.0, "200" }, { 500.0, "500" },
                                                                    { 1000.0, "1k" }, { 2000.0, "2k" },
                                                                    { 5000.0, "5k" }, { 10000.0, "10k" } };
    for (const auto& [frequency, label] : frequencies)
    {
        const auto x = std::round (geo.xOf (frequency)) + 0.5f;
        drawDottedLine (g, { x, 4.0f, x, geo.height - 4.0f });
        drawScreenText (g, label, { x - 30.0f, geo.height - 19.0f, 60.0f, 18.0f }, juce::Justification::centred, 12.5f,
                        2, 0.5f);
    }

    for (int k = 1; k <= 3; ++k)
    {
        const auto seconds = (float) k * geo.yMax / 4.0f;
        const auto y = std::round (geo.yOf (seconds)) + 0.5f;
        drawDottedLine (g, { 4.0f, y, geo.width - 4.0f, y });
        drawScreenText (g, secondsLabel (seconds), { 8.0f, y - 13.0f, 60.0f, 18.0f }, juce::Justification::centredLeft,
                        12.0f, 2, 0.45f);
    }
}

void EmberScreen::paintCurve (juce::Graphics& g, const Geometry& geo) const
{
    constexpr int segments = 200;
    juce::Path curve;
    for (int i = 0; i <= segments; ++i)
    {
        const auto x = (float) i * geo.width / (float) segments;
        const juce::Point<float> point { x, limitedY (geo.yOf (model.reverbTimeAt (geo.frequencyAt (x))), geo.height) };
        if (i == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }

    const auto box = curve.getBounds();
    if (box.getWidth() > 0.0f && box.getHeight() > 0.0f)
    {
        auto fill = curve;
        fill.lineTo (box.getRight(), geo.baseline());
        fill.lineTo (box.getX(), geo.baseline());
        fill.closeSubPath();
        const juce::Colour haze { 200, 200, 210 };
        g.setGradientFill (
            juce::ColourGradient::vertical (haze.withAlpha (0.13f), box.getY(), haze.withAlpha (0.0f), geo.baseline()));
        g.fillPath (fill);
    }

    const auto stroke = [&g, &curve] (float thickness, juce::Colour colour)
    {
        g.setColour (colour);
        g.strokePath (curve,
                      juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };
    const juce::Colour glow { 226, 228, 236 };
    stroke (4.4f, glow.withAlpha (0.04f));
    stroke (3.2f, glow.withAlpha (0.08f));
    stroke (2.0f, brightInk);
}

void EmberScreen::paintHandlesAndReadout (juce::Graphics& g, const Geometry& geo) const
{
    const auto active = activeItem();
    if (snapshot.freeze)
    {
        drawScreenText (g, "FREEZE", freezeLabelBox (geo.width), juce::Justification::centredRight, 12.0f, 3, 0.6f);
    }
    else
    {
        static constexpr const char* letters[] { "L", "M", "H" };
        for (const auto item : { lowHandle, midHandle, highHandle })
        {
            const auto centre = handlePosition (item);
            const auto radius = item == active ? 15.6f : 13.0f;
            g.setColour (screenBlack);
            g.fillEllipse (juce::Rectangle<float> (2.0f * radius + 2.0f, 2.0f * radius + 2.0f).withCentre (centre));
            g.setColour (brightInk);
            g.drawEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre), 1.5f);
            drawScreenText (g, letters[item],
                            juce::Rectangle<float> (36.0f, 27.0f).withCentre (centre.translated (0.0f, 0.5f)),
                            juce::Justification::centred, 18.0f, 3, 1.0f, true);
        }
    }

    if (active == none)
        return;

    // The readout beside its item, flipped to the left where it would leave the plot.
    const auto handle = isHandle (active);
    const auto anchor = itemPosition (active) - plotArea.getPosition().toFloat();
    const auto offset = handle ? 20.0f : 8.0f, lift = handle ? 14.0f : 0.0f;
    const auto flipped = anchor.x + offset + 200.0f > geo.width;
    const juce::Rectangle<float> box { flipped ? anchor.x - offset - 200.0f : anchor.x + offset, anchor.y - 9.0f - lift,
                                       200.0f, 18.0f };
    drawScreenText (g, readoutText (active), box,
                    flipped ? juce::Justification::centredRight : juce::Justification::centredLeft, 13.0f, 3, 0.95f);
}
} // namespace ember
