/*
 * Draws soft shadows by filling a path into a single-channel mask, blurring it and painting it in
 * the shadow's colour. drawShadow() puts a cache in front of that: on a miss it has
 * drawSoftShadow() render into a transparent image, and afterwards it only places that image. The
 * cache is shared by all callers and has no lock, so drawShadow() and cachedShadowCount() belong
 * on one thread.
 */
#include "atlas/gui/onyx/Shadows.h"

#include <unordered_map>
#include <vector>

namespace atlas::onyx
{
namespace
{
/** One box pass over a line of n values spaced by stride; values outside count as 0. */
void boxPass (juce::uint8* data, int n, int stride, int half, std::vector<int>& line)
{
    // The line is copied first because results overwrite the data while the sliding sum still
    // needs the old values. With half 1, the values 0, 90, 0 become 30, 30, 30.
    line.resize ((size_t) n);
    for (int i = 0; i < n; ++i)
        line[(size_t) i] = data[i * stride];

    const auto width = 2 * half + 1;
    int sum = 0;
    for (int i = 0; i <= half && i < n; ++i)
        sum += line[(size_t) i];
    for (int i = 0; i < n; ++i)
    {
        // Adding half the width rounds to nearest; the mean of bytes cannot pass 255, so the cast
        // loses nothing.
        data[i * stride] = (juce::uint8) ((sum + width / 2) / width);
        if (i + half + 1 < n)
            sum += line[(size_t) (i + half + 1)];
        if (i - half >= 0)
            sum -= line[(size_t) (i - half)];
    }
}

class ShadowCache final : public juce::DeletedAtShutdown
{
public:
    // Clears the singleton pointer so it does not dangle once shutdown has deleted the cache.
    ~ShadowCache() override { clearSingletonInstance(); }
    std::unordered_map<juce::String, juce::Image> images;
    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (ShadowCache)
};

JUCE_IMPLEMENT_SINGLETON (ShadowCache)

float quarter (float v) { return std::round ((v - std::floor (v)) * 4.0f) / 4.0f; }
} // namespace

void blurShadowMask (juce::Image& mask, float radius)
{
    // Matches the spread of JUCE's drop shadow: a variance of 4/3 of the radius, here as three box passes.
    const auto variance = 4.0f * radius / 3.0f;
    // Three boxes of width w have a variance of (w * w - 1) / 4, solved here for half = (w - 1) /
    // 2. Radius 4 gives a variance of 5.33, w of 4.73 and half of 2.
    const auto half = juce::jmax (0, juce::roundToInt ((std::sqrt (4.0f * variance + 1.0f) - 1.0f) * 0.5f));
    if (half == 0 || ! mask.isValid())
        return;

    // boxPass steps through single bytes, so the mask must have one channel. Rows and columns can
    // be blurred separately because a box blur is separable.
    const juce::Image::BitmapData bits (mask, juce::Image::BitmapData::readWrite);
    std::vector<int> line;
    for (int y = 0; y < bits.height; ++y)
        for (int pass = 0; pass < 3; ++pass)
            boxPass (bits.getLinePointer (y), bits.width, bits.pixelStride, half, line);
    for (int x = 0; x < bits.width; ++x)
        for (int pass = 0; pass < 3; ++pass)
            boxPass (bits.getPixelPointer (x, 0), bits.height, bits.lineStride, half, line);
}

void drawSoftShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float radius,
                     juce::Point<float> offset)
{
    // A wide shadow is smooth: it is blurred at a fraction of the resolution and drawn scaled up.
    const auto spread = std::sqrt (4.0f * radius / 3.0f);
    // Stays at 1 below radius 27. Radius 32 has a spread of 6.53, so it is halved in size and
    // blurred with radius 8.
    const auto reduction = juce::jlimit (1, 8, (int) (spread / 3.0f));
    const auto margin = (int) std::ceil (radius * 2.0f) + 2 + reduction;
    const auto area = path.getBounds().translated (offset.x, offset.y).getSmallestIntegerContainer().expanded (margin);
    if (area.isEmpty())
        return;

    const auto d = (float) reduction;
    juce::Image mask (juce::Image::SingleChannel, (area.getWidth() + reduction - 1) / reduction,
                      (area.getHeight() + reduction - 1) / reduction, true);
    {
        // The scope ends the drawing before the blur reads the pixels.
        juce::Graphics m (mask);
        m.setColour (juce::Colours::white);
        m.fillPath (path,
                    juce::AffineTransform::translation (offset.x - (float) area.getX(), offset.y - (float) area.getY())
                        .scaled (1.0f / d));
    }
    blurShadowMask (mask, radius / (d * d)); // the spread shrinks with the image; the radius with its square
    g.setColour (colour);
    if (reduction == 1)
        g.drawImageAt (mask, area.getX(), area.getY(), true);
    else
        g.drawImageTransformed (
            mask, juce::AffineTransform::scale (d).translated ((float) area.getX(), (float) area.getY()), true);
}

void drawShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius, juce::Point<int> offset,
                 const juce::String& name)
{
    const auto bounds = path.getBounds();
    // Positions snap to quarter pixels so that nearby ones share an image: 10.3 gives 0.25. A
    // fraction of 0.9 gives 1.0, which still fits because placement starts from the floor.
    const auto fx = quarter (bounds.getX()), fy = quarter (bounds.getY());
    // The path's shape is not part of the key: paths sharing a name must look alike at equal size.
    const auto key = name + ":" + juce::String (juce::roundToInt (bounds.getWidth() * 4.0f)) + "x"
                     + juce::String (juce::roundToInt (bounds.getHeight() * 4.0f)) + ":" + juce::String (fx) + ","
                     + juce::String (fy) + ":" + colour.toString() + ":" + juce::String (radius) + ":"
                     + juce::String (offset.x) + "," + juce::String (offset.y);

    const auto margin = radius + 2;
    // Only a negative offset needs extra room before the path; a positive one uses the width and
    // height added below.
    const auto leftRoom = juce::jmax (0, -offset.x), topRoom = juce::jmax (0, -offset.y);
    auto& images = ShadowCache::getInstance()->images;
    auto found = images.find (key);
    if (found == images.end())
    {
        // Clearing comes before the insertion, so the new image survives and found is set afresh.
        if (images.size() > 256)
            images.clear();
        const auto w = std::abs (offset.x) + (int) std::ceil (bounds.getWidth() + 2.0f * (float) margin) + 2;
        const auto h = (int) std::ceil (bounds.getHeight() + 2.0f * (float) margin) + std::abs (offset.y) + 2;
        juce::Image image (juce::Image::ARGB, w, h, true);
        {
            juce::Graphics s (image);
            auto moved = path;
            moved.applyTransform (juce::AffineTransform::translation (
                -bounds.getX() + fx + (float) (margin + leftRoom), -bounds.getY() + fy + (float) (margin + topRoom)));
            drawSoftShadow (s, moved, colour, (float) radius, offset.toFloat());
        }
        found = images.emplace (key, image).first;
    }
    // Undoes the shift made when rendering. With x at 10.3, margin 6 and no offset, the path sits
    // at 6.25 in an image placed at 4, so it lands on 10.25.
    g.drawImageAt (found->second, (int) std::floor (bounds.getX()) - leftRoom - margin,
                   (int) std::floor (bounds.getY()) - topRoom - margin);
}

size_t cachedShadowCount() { return ShadowCache::getInstance()->images.size(); }
} // namespace atlas::onyx
