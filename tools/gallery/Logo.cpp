/*
 * Draws a feather from vector paths on a fixed 90 x 240 canvas and places it in three kinds of
 * picture. renderMakerLogo paints the body, barbs and shaft, then lowers the alpha wherever a
 * separate mask of wedges lies. drawMakerLogo scales that finished bitmap into any area, and the
 * icon and installer pictures call it after painting their backgrounds. The path helpers share one
 * coordinate system with the shaft's foot at x = 45, so moving the shaft means changing them
 * together.
 */
#include "gallery/Logo.h"

#include "atlas/gui/Fonts.h"

namespace tundra
{
namespace
{
/** One vane of the feather, between the shaft and an outer edge that swells and then tapers. */
juce::Path vane (float side, float width)
{
    juce::Path p;
    p.startNewSubPath (45.0f, 214.0f);
    // side is -1 for left and 1 for right, and width scales the bulge: with -1 and 30 this curve
    // ends at x = 45 - 21 = 24, with 1 and 38 at 71.6.
    p.cubicTo (45.0f + side * width * 0.9f, 196.0f, 45.0f + side * width * 1.05f, 120.0f, 45.0f + side * width * 0.7f,
               58.0f);
    // The tip (50, 8) and the inner edge that follows don't depend on side, so both vanes meet
    // there without a gap.
    p.cubicTo (45.0f + side * width * 0.45f, 30.0f, 49.0f, 14.0f, 50.0f, 8.0f);
    p.cubicTo (48.0f, 60.0f, 46.0f, 150.0f, 45.0f, 214.0f);
    p.closeSubPath();
    return p;
}

/** A split in the vane: a thin wedge cut from the outer edge towards the shaft. */
juce::Path split (float side, float y, float depth, float width)
{
    juce::Path p;
    // For side -1, y 92, depth 18 and width 30 the edge is x = 15: the wedge opens at x = 11,
    // outside the vane, and its point reaches (33, 102).
    const auto edge = 45.0f + side * width;
    p.startNewSubPath (edge + side * 4.0f, y - 6.0f);
    p.lineTo (edge - side * depth, y + 10.0f);
    p.lineTo (edge + side * 4.0f, y + 1.0f);
    p.closeSubPath();
    return p;
}

juce::Path featherOutline()
{
    juce::Path feather;
    feather.addPath (vane (-1.0f, 30.0f));
    feather.addPath (vane (1.0f, 38.0f));
    return feather;
}

/** Draws the feather at its design size, 90 x 240. */
void paintFeather (juce::Graphics& g)
{
    const auto feather = featherOutline();
    juce::ColourGradient body (juce::Colour (0xfff4f1fc), 20.0f, 10.0f, juce::Colour (0xff9d93c8), 70.0f, 220.0f,
                               false);
    body.addColour (0.55, juce::Colour (0xffcfc6ee));
    g.setGradientFill (body);
    g.fillPath (feather);

    {
        // Barbs: fine lines across the vanes, angled toward the tip.
        juce::Graphics::ScopedSaveState clip (g);
        // The barbs run out to x = 10 and x = 86 and rely on this clip to end at the feather's
        // edge. The saved state lifts it again before the shaft, which reaches y = 236, below the
        // vanes' foot at 214.
        g.reduceClipRegion (feather);
        g.setColour (juce::Colour (0xff2a2440).withAlpha (0.18f));
        for (float y = 34.0f; y < 214.0f; y += 8.0f)
        {
            g.drawLine (45.0f, y + 8.0f, 10.0f, y - 14.0f, 0.8f);
            g.drawLine (46.5f, y + 8.0f, 86.0f, y - 18.0f, 0.8f);
        }
    }

    juce::Path shaft;
    shaft.startNewSubPath (45.0f, 236.0f);
    shaft.cubicTo (45.5f, 150.0f, 47.5f, 60.0f, 50.0f, 10.0f);
    g.setColour (juce::Colour (0xff2a2440).withAlpha (0.5f));
    g.strokePath (shaft, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (juce::Colour (0xffe6e0f6));
    // The bare quill covers the dark stroke with a wider, lighter line, starting one unit inside
    // the vanes so that no gap shows.
    g.drawLine (45.0f, 213.0f, 45.0f, 236.0f, 2.6f);
}
} // namespace

juce::Image renderMakerLogo()
{
    juce::Image image (juce::Image::ARGB, 90, 240, true);
    {
        juce::Graphics g (image);
        paintFeather (g);
    }

    // The splits let the background show through the vanes.
    juce::Image cuts (juce::Image::SingleChannel, 90, 240, true);
    {
        // Only alpha is kept in this single-channel mask, so the opaque white stands for a full
        // cut.
        juce::Graphics g (cuts);
        g.setColour (juce::Colours::white);
        g.fillPath (split (-1.0f, 92.0f, 18.0f, 30.0f));
        g.fillPath (split (-1.0f, 150.0f, 14.0f, 29.0f));
        g.fillPath (split (1.0f, 72.0f, 16.0f, 36.0f));
        g.fillPath (split (1.0f, 128.0f, 24.0f, 39.0f));
        g.fillPath (split (1.0f, 176.0f, 15.0f, 34.0f));
    }
    // Soft wedge edges cut partly: a mask value of 0.25 turns an alpha of 0.8 into 0.6, while a
    // value of 1 clears the pixel.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 90; ++x)
            if (const auto cut = cuts.getPixelAt (x, y).getFloatAlpha(); cut > 0.0f)
                image.setPixelAt (x, y, image.getPixelAt (x, y).withMultipliedAlpha (1.0f - cut));
    return image;
}

void drawMakerLogo (juce::Graphics& g, juce::Rectangle<float> area)
{
    // The proportions are kept: an area of 90 x 170 gets a feather 63.75 wide and 170 high,
    // centred. The bitmap is rendered anew on each call.
    g.drawImage (renderMakerLogo(), area, juce::RectanglePlacement::centred);
}

juce::Image renderAppIcon (int size)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    // At size 256 the margin is 8, which leaves a square of 240; the inner margin of 32 then
    // leaves 176 for the feather's height.
    const auto bounds = image.getBounds().toFloat().reduced ((float) size / 32.0f);
    g.setGradientFill ({ juce::Colour (0xff232a38), bounds.getCentreX(), bounds.getY(), juce::Colour (0xff10141c),
                         bounds.getCentreX(), bounds.getBottom(), false });
    g.fillRoundedRectangle (bounds, (float) size / 6.0f);
    drawMakerLogo (g, bounds.reduced ((float) size / 8.0f));
    return image;
}

juce::Image renderInstallerArt()
{
    juce::Image image (juce::Image::RGB, 164, 314, true);
    juce::Graphics g (image);
    const auto bounds = image.getBounds().toFloat();
    g.setGradientFill ({ juce::Colour (0xff232a38), bounds.getCentreX(), 0.0f, juce::Colour (0xff0c0f15),
                         bounds.getCentreX(), bounds.getBottom(), false });
    // Fills with the gradient just set, covering the whole picture.
    g.fillAll();
    drawMakerLogo (g, { 37.0f, 28.0f, 90.0f, 170.0f });

    g.setColour (juce::Colour (0xffeef1f6));
    g.setFont (atlas::faceFont (atlas::Face::handwritingDisplay, 0, 40.0f));
    g.drawText ("TUNDRA", juce::Rectangle<float> (0.0f, 214.0f, 164.0f, 44.0f), juce::Justification::centred, false);
    g.setFont (atlas::faceFont (atlas::Face::interface, 2, 17.0f));
    g.drawText ("Reverb", juce::Rectangle<float> (0.0f, 256.0f, 164.0f, 20.0f), juce::Justification::centred, false);
    g.setColour (juce::Colour (0xff8e98a8));
    g.setFont (atlas::faceFont (atlas::Face::interface, 1, 13.0f));
    g.drawText ("Corvane", juce::Rectangle<float> (0.0f, 284.0f, 164.0f, 18.0f), juce::Justification::centred, false);
    return image;
}
} // namespace tundra
