/*
 * Paints the surface behind the header, body and footer, and hands its own bounds to the layout
 * callback whenever its size changes. Painting reads the palette afresh each time, so a new skin
 * needs only a repaint. The noise tile is made once at construction and used by the dark skin
 * alone, while the instrument skin draws its plate wherever instrumentFrame was last put.
 */
#include "atlas/gui/shell/AtlasEditor.h"

#include "atlas/gui/Palette.h"

// The backdrop under the header, the body and the footer, in each skin.
namespace atlas
{
namespace
{
juce::Image makeGrain()
{
    juce::Image grain (juce::Image::ARGB, 128, 128, true);
    // The fixed seed gives the same speckle in every editor. nextInt (7) yields 0 to 6, so a
    // pixel's alpha is at most 6 of 255.
    juce::Random random (0x5eed);
    for (int y = 0; y < grain.getHeight(); ++y)
        for (int x = 0; x < grain.getWidth(); ++x)
            grain.setPixelAt (x, y, juce::Colours::white.withAlpha ((juce::uint8) random.nextInt (7)));
    return grain;
}
} // namespace

// Being opaque promises that nothing behind shows through, so every skin's case in paint has to
// fill the whole area first.
AtlasEditor::Content::Content() : grain (makeGrain()) { setOpaque (true); }

std::unique_ptr<juce::AccessibilityHandler> AtlasEditor::Content::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler (*this); // a surface: the controls on it stand for themselves
}

void AtlasEditor::Content::resized()
{
    if (layout)
        layout (getLocalBounds());
}

void AtlasEditor::Content::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const auto bounds = getLocalBounds().toFloat();
    const auto w = bounds.getWidth(), h = bounds.getHeight();
    switch (p.skin)
    {
        case Skin::onyx: g.fillAll (juce::Colour (0xff050506)); break;
        case Skin::dark:
            g.setGradientFill ({ p.bgWindow, 0.0f, 0.0f, p.bgDeep, 0.0f, h, false });
            g.fillAll();
            // A round glow: the second point sets its radius, here 0.7 h. At h = 600 it is centred
            // at y = 30 and fades out 420 pixels away.
            g.setGradientFill ({ p.accent.primary.withMultipliedAlpha (0.1f), 0.18f * w, 0.05f * h,
                                 juce::Colours::transparentBlack, 0.18f * w, 0.75f * h, true });
            g.fillAll();
            g.setGradientFill ({ p.accent.secondary.withMultipliedAlpha (0.06f), 0.9f * w, h,
                                 juce::Colours::transparentBlack, 0.9f * w, 0.35f * h, true });
            g.fillAll();
            if (grain.isValid())
            {
                g.setTiledImageFill (grain, 0, 0, 1.0f);
                g.fillAll();
            }
            break;
        case Skin::instrument:
        {
            g.fillAll (p.backdrop);
            const auto frame = instrumentFrame;
            if (frame.getWidth() <= 0.0f || frame.getHeight() <= 0.0f)
                break;
            constexpr float corner = 14.0f;
            g.setColour (juce::Colours::black.withAlpha (0.1f));
            // Shadow, side and face are stacked from the bottom up, so their order matters. Only
            // the lower rims of the first two stay visible below the plate.
            g.fillRoundedRectangle (frame.translated (-2.0f, 10.0f).withWidth (frame.getWidth() + 4.0f), corner);
            g.setColour (p.bgDeep);
            g.fillRoundedRectangle (frame.translated (0.0f, 6.0f), corner);
            g.setColour (p.bgWidget);
            g.fillRoundedRectangle (frame, corner);
            g.setColour (juce::Colours::white.withAlpha (0.5f));
            // The highlight runs between the rounded corners; a frame narrower than 28 would give
            // a negative width, hence the floor at zero.
            g.fillRect (frame.getX() + corner, frame.getY() + 1.0f, juce::jmax (0.0f, frame.getWidth() - 2.0f * corner),
                        1.0f);
            g.setColour (p.textFaint);
            const auto grip = frame.getBottomRight().translated (-9.0f, -9.0f);
            for (auto offset : { juce::Point<float> (0.0f, 0.0f), { -5.0f, 0.0f }, { 0.0f, -5.0f } })
                g.fillEllipse (juce::Rectangle<float> (2.4f, 2.4f).withCentre (grip + offset));
            break;
        }
    }
}
} // namespace atlas
