/*
 * Renders bevelled panels with drop shadows, brushed texture and screws, and keeps the results so
 * that repaints only copy pixels. Drawing a panel first checks the component's own image, then a
 * shared list of recent renders, and renders only when neither has the panel. The finished image
 * is then resampled once to the display's pixel scale and drawn from that copy. A panel can also
 * be prefetched: it renders on another thread, and the later draw picks it up through the shared
 * list if size, scale, finish and variant all match. The variant seeds the random marks, and the
 * shared list belongs to the message thread.
 */
#include "atlas/gui/onyx/Panel.h"

#include "atlas/gui/RenderScale.h"
#include "atlas/gui/onyx/Shadows.h"

#include <future>
#include <vector>

namespace atlas::onyx
{
namespace
{
// A panel 240 pixels wide is therefore 300 design units wide.
constexpr float unit = 0.8f;   // panel pixels per design unit
// renderPanel adds this margin and drawPanel subtracts it again when placing the image, so both
// must use the same value.
constexpr int shadowRoom = 32; // panel pixels around the panel kept for its shadows

/** The panel's deterministic random numbers. */
struct Random32
{
    juce::uint32 state;

    // One step of a linear congruential generator, relying on unsigned wraparound. The top 24 bits
    // fit a float exactly, so the result runs from 0 up to but not including 1.
    float next() noexcept
    {
        state = state * 1664525u + 1013904223u;
        return (float) (state >> 8) / 16777216.0f;
    }

    float between (float lo, float hi) noexcept { return lo + (hi - lo) * next(); }
};

// Wraps around in unsigned arithmetic. The multiplier is odd, so two different variants never
// share a seed.
juce::uint32 seedFor (int variant) { return 1234567u - (juce::uint32) variant * 1640531535u; }

/** Value noise over an image: random values on a lattice, smoothstep-interpolated. The lattice and
    the per-column and per-row weights are worked out once, so a pixel costs a few multiplies. */
class ValueNoise
{
public:
    // Width and height must be at least 1, because the last entry of each index table is read
    // below; renderFaceTexture clamps them first.
    ValueNoise (int width, int height, float cellSize, juce::uint32 seed)
    {
        // Cells smaller than a pixel would make the lattice larger than the image.
        const auto cell = juce::jmax (1.0f, cellSize);
        const auto place = [cell] (int count, std::vector<int>& index, std::vector<float>& weight)
        {
            for (int i = 0; i < count; ++i)
            {
                // With a cell of 4, pixel 9 gives g = 2.25: lattice index 2, t = 0.25 and a
                // smoothed weight of about 0.156.
                const auto g = (float) i / cell;
                const auto whole = (int) std::floor (g);
                const auto t = g - (float) whole;
                index.push_back (whole);
                weight.push_back (t * t * (3.0f - 2.0f * t));
            }
        };
        place (width, column, columnWeight);
        place (height, row, rowWeight);

        // The last pixel also reads the lattice point after its own index, and indices start at 0,
        // hence 2 more. Ten pixels with a cell of 4 end at index 2 and need 4 points, 0 to 3.
        columns = column.back() + 2;
        const auto rows = row.back() + 2;
        // Filled row by row, the layout that at() indexes with row * columns + column.
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
                lattice.push_back (latticeValue (x, y, seed));
    }

    // Blends the four lattice points around the pixel, first along x on both rows, then along y.
    // There is no bounds check: x and y must lie inside the size given to the constructor.
    float at (int x, int y) const noexcept
    {
        const auto* top = &lattice[(size_t) (row[(size_t) y] * columns + column[(size_t) x])];
        const auto* bottom = top + columns;
        const auto sx = columnWeight[(size_t) x], sy = rowWeight[(size_t) y];
        const auto upper = top[0] + (top[1] - top[0]) * sx;
        const auto lower = bottom[0] + (bottom[1] - bottom[0]) * sx;
        return upper + (lower - upper) * sy;
    }

private:
    static float latticeValue (int x, int y, juce::uint32 salt) noexcept
    {
        // Hashes the coordinates and salt with wrapping multiplications. Multiplying carries bits
        // only upwards, so the shifts fold the high bits back down; the top 24 bits then become a
        // value from 0 to just under 1.
        auto h = (juce::uint32) x * 374761393u + (juce::uint32) y * 668265263u + salt * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return (float) ((h ^ (h >> 16)) >> 8) / 16777216.0f;
    }

    // For each pixel column and row, the lattice index at or before it.
    std::vector<int> column, row;
    std::vector<float> columnWeight, rowWeight, lattice;
    int columns = 0;
};

// A rectangle with its corners cut at 45 degrees, c along each side. Nothing limits c, so above
// half the shorter side the edges would cross.
juce::Path chamfered (juce::Rectangle<float> r, float c)
{
    juce::Path p;
    p.startNewSubPath (r.getX() + c, r.getY());
    p.lineTo (r.getRight() - c, r.getY());
    p.lineTo (r.getRight(), r.getY() + c);
    p.lineTo (r.getRight(), r.getBottom() - c);
    p.lineTo (r.getRight() - c, r.getBottom());
    p.lineTo (r.getX() + c, r.getBottom());
    p.lineTo (r.getX(), r.getBottom() - c);
    p.lineTo (r.getX(), r.getY() + c);
    p.closeSubPath();
    return p;
}

// Takes its own copy of the path, so the caller can go on using the untransformed outline.
juce::Path transformed (juce::Path p, const juce::AffineTransform& t)
{
    p.applyTransform (t);
    return p;
}

// Clamps before narrowing: noise can push a bright channel past 255, which would otherwise wrap
// round to a dark value.
juce::uint8 channel (float v) { return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (v)); }

// Works in design units. All marks draw from one generator in sequence, so adding, removing or
// moving a random call changes every mark after it.
void drawTextureOverlays (juce::Graphics& g, float w, float h, const FinishColours& colours, Random32& random)
{
    for (int i = 0; i < 7; ++i)
    {
        const juce::Point<float> centre (random.next() * w, random.next() * h);
        const auto radius = random.between (60.0f, 180.0f);
        // The radial fade reaches zero at the same radius as the ellipse, so the blotch has no
        // visible rim.
        g.setGradientFill ({ colours.light.withAlpha (0.05f), centre, colours.light.withAlpha (0.0f),
                             centre.translated (radius, 0.0f), true });
        g.fillEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
    }

    // Wavy strata across the face.
    const auto strata = 10 + (int) (random.next() * 8.0f);
    for (int i = 0; i < strata; ++i)
    {
        const auto y0 = random.next() * h;
        // Two sine waves are added, each with an amplitude (a), a wavelength (p) and a phase (f);
        // 6.283 is about one full turn. Together they stray at most 9 units from y0.
        const float a1 = random.between (1.0f, 6.0f), p1 = random.between (120.0f, 420.0f), f1 = random.next() * 6.283f;
        const float a2 = random.between (0.5f, 3.0f), p2 = random.between (40.0f, 140.0f), f2 = random.next() * 6.283f;
        juce::Path line;
        for (float x = 0.0f; x <= w; x += 4.0f)
        {
            const auto y = y0 + a1 * std::sin (x / p1 * 6.283f + f1) + a2 * std::sin (x / p2 * 6.283f + f2);
            // x starts at exactly 0, so the comparison picks out the first point, which must open
            // the subpath.
            x == 0.0f ? line.startNewSubPath (x, y) : line.lineTo (x, y);
        }
        g.setColour (
            (random.next() < 0.5f ? colours.light : colours.secondLight).withAlpha (random.between (0.01f, 0.035f)));
        g.strokePath (line, juce::PathStrokeType (random.between (0.5f, 1.2f)));
    }

    // Short flecks, mostly along the brushing direction.
    for (int i = 0; i < 140; ++i)
    {
        const juce::Point<float> start (random.next() * w, random.next() * h);
        // The power favours short flecks: a random 0.5 becomes about 0.22, giving a length near 28
        // units, so about half are shorter than that although the longest approach 114.
        const auto length = 4.0f + 110.0f * std::pow (random.next(), 2.2f);
        // Radians, so at most about 7 degrees either side of horizontal.
        const auto angle = random.between (-0.12f, 0.12f);
        g.setColour (colours.light.withAlpha (random.between (0.02f, 0.1f)));
        g.drawLine ({ start, start.translated (length * std::cos (angle), length * std::sin (angle)) },
                    random.between (0.35f, 1.05f));
    }
}

void drawScrew (juce::Graphics& g, juce::Point<float> centre, int index, const FinishColours& colours)
{
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.fillEllipse (juce::Rectangle<float> (10.8f, 10.8f).withCentre (centre.translated (0.8f, 1.4f)));

    const auto head = juce::Rectangle<float> (10.0f, 10.0f).withCentre (centre);
    juce::ColourGradient gradient (colours.screw[0], centre.translated (-1.8f, -2.0f), colours.screw[2],
                                   centre.translated (3.2f, 3.0f), true);
    gradient.addColour (0.45, colours.screw[1]);
    g.setGradientFill (gradient);
    g.fillEllipse (head);
    g.setColour (colours.light.withAlpha (0.25f));
    g.drawEllipse (head, 0.7f);

    juce::Path socket;
    // Turns each hexagon differently. A hexagon looks the same every 1.047 radians, and the angles
    // 0.2, 0.8, 1.4 and 2.0 for the four screws remain distinct under that.
    socket.addPolygon (centre, 6, 2.2f, 0.2f + 0.6f * (float) index);
    g.setColour (juce::Colour (0xff050407));
    g.fillPath (socket);
}
} // namespace

// Width and height are in image pixels; scale is image pixels per panel pixel.
juce::Image renderFaceTexture (int width, int height, float scale, Finish finish, int variant)
{
    width = juce::jmax (1, width);
    height = juce::jmax (1, height);
    const auto& colours = coloursOf (finish);
    // Left uncleared, because the loop below writes every pixel.
    juce::Image image (juce::Image::RGB, width, height, false);

    Random32 random { seedFor (variant) };
    // The seeds are derived from the state without advancing it, and differ so the two noises do
    // not line up. Cell sizes follow the scale, keeping the pattern the same size on the panel: at
    // scale 2 they are 68 and 14 image pixels.
    const ValueNoise coarse (width, height, 34.0f * scale, random.state ^ 0x9e3779b9u);
    const ValueNoise fine (width, height, 7.0f * scale, random.state ^ 0x85ebca6bu);
    // The grain has its own stream because it takes one number per pixel. Sharing the generator
    // would make the overlays depend on the pixel count.
    auto grain = random.state * 2654435761u + 97u;

    {
        // The base runs diagonally through three colours; worked out in floats, as this loop
        // covers every pixel of every panel when an editor first opens.
        struct Rgb
        {
            float red, green, blue;
        };
        const auto rgb = [] (juce::Colour c) {
            return Rgb { (float) c.getRed(), (float) c.getGreen(), (float) c.getBlue() };
        };
        const Rgb stops[] { rgb (colours.texture[0]), rgb (colours.texture[1]), rgb (colours.texture[2]) };

        // Lives only in this block, so direct pixel access has ended before a Graphics is opened
        // on the image.
        const juce::Image::BitmapData bits (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < height; ++y)
        {
            auto* pixel = bits.getLinePointer (y);
            const auto down = (float) y / (float) height * 0.45f;
            for (int x = 0; x < width; ++x, pixel += bits.pixelStride)
            {
                // Runs from 0 at the top left to nearly 1 at the bottom right. The middle gives
                // 0.5, which is 0.83 of the way from the first colour to the second; the third
                // comes in after 0.6.
                const auto t = (float) x / (float) width * 0.55f + down;
                const auto& from = t < 0.6f ? stops[0] : stops[1];
                const auto& to = t < 0.6f ? stops[1] : stops[2];
                const auto along = t < 0.6f ? t / 0.6f : (t - 0.6f) / 0.4f;
                grain = grain * 22695477u + 1u;
                const auto noise = (float) (grain >> 8) / 16777216.0f;
                // At most about 0.175 either way: 0.035 fine, 0.1 coarse and 0.04 grain. Blue
                // takes nine tenths of it.
                const auto m =
                    (fine.at (x, y) - 0.5f) * 0.07f + (coarse.at (x, y) - 0.5f) * 0.2f + (noise - 0.5f) * 0.08f;
                reinterpret_cast<juce::PixelRGB*> (pixel)->setARGB (
                    255, channel ((from.red + (to.red - from.red) * along) * (1.0f + m)),
                    channel ((from.green + (to.green - from.green) * along) * (1.0f + m)),
                    channel ((from.blue + (to.blue - from.blue) * along) * (1.0f + 0.9f * m)));
            }
        }
    }

    juce::Graphics g (image);
    // The overlays think in design units: a texture 480 pixels wide at scale 2 is 300 units wide
    // to them.
    g.addTransform (juce::AffineTransform::scale (scale * unit));
    drawTextureOverlays (g, (float) width / (scale * unit), (float) height / (scale * unit), colours, random);
    return image;
}

// May run on a thread of its own, so it must use only its arguments, locals and constant data. The
// image includes the shadow margin on all sides: a 100 by 50 panel at scale 2 gives 328 by 228
// pixels.
juce::Image renderPanel (juce::Rectangle<int> size, float scale, Finish finish, int variant)
{
    const auto& colours = coloursOf (finish);
    const auto imageWidth = juce::jmax (1, juce::roundToInt ((float) (size.getWidth() + 2 * shadowRoom) * scale));
    const auto imageHeight = juce::jmax (1, juce::roundToInt ((float) (size.getHeight() + 2 * shadowRoom) * scale));
    juce::Image image (juce::Image::ARGB, imageWidth, imageHeight, true);
    // The blank image is still valid, so PanelCache keeps it instead of asking again at each
    // paint.
    if (size.isEmpty())
        return image;

    const auto W = (float) size.getWidth() / unit, H = (float) size.getHeight() / unit;
    const auto c = size.getWidth() >= 120 ? 18.0f : 12.0f;
    // Design units to image pixels, past the shadow margin. At scale 2, x = 100 lands on 100 * 1.6
    // + 64 = 224.
    const auto toImage =
        juce::AffineTransform::scale (unit * scale).translated ((float) shadowRoom * scale, (float) shadowRoom * scale);
    const auto pixelsPerUnit = unit * scale;

    juce::Graphics g (image);
    const auto outline = chamfered ({ 0.0f, 0.0f, W, H }, c);

    // Shadows are blurred at image resolution, so radii and offsets go through the same scale.
    drawSoftShadow (g, transformed (outline, toImage), juce::Colours::black.withAlpha (0.55f), 30.0f * pixelsPerUnit,
                    {});
    drawSoftShadow (g, transformed (chamfered ({ 4.0f, 8.0f, W - 8.0f, H - 8.0f }, c), toImage),
                    juce::Colours::black.withAlpha (0.95f), 22.0f * pixelsPerUnit, { 0.0f, 14.0f * pixelsPerUnit });

    // Must come after the shadows, whose paths are already in image pixels and would be
    // transformed twice. Drawing from here on is in design units.
    g.addTransform (toImage);

    juce::ColourGradient body (colours.body[0], 0.0f, 0.0f, colours.body[3], 0.35f * W, 1.4f * H, false);
    body.addColour (0.22, colours.body[1]);
    body.addColour (0.7, colours.body[2]);
    g.setGradientFill (body);
    g.fillPath (outline);

    // Lit bevels on the corner cuts: light from the top left.
    const auto bevel = [&] (juce::Point<float> a, juce::Point<float> b, juce::Point<float> inward, juce::Colour colour)
    {
        juce::Path p;
        p.addTriangle (a, b, (a + b) * 0.5f + inward * 2.5f);
        g.setColour (colour);
        g.fillPath (p);
    };
    const auto d = 1.0f / std::sqrt (2.0f);
    bevel ({ c, 0.0f }, { 0.0f, c }, { d, d }, colours.light.withAlpha (0.55f));
    bevel ({ W - c, 0.0f }, { W, c }, { -d, d }, colours.light.withAlpha (0.22f));
    bevel ({ 0.0f, H - c }, { c, H }, { d, -d }, juce::Colours::black.withAlpha (0.35f));
    bevel ({ W, H - c }, { W - c, H }, { -d, -d }, juce::Colours::black.withAlpha (0.6f));

    const juce::Rectangle<float> face (3.0f, 3.0f, W - 6.0f, H - 6.0f);
    const auto facePath = chamfered (face, c - 1.0f);
    {
        // Confines the texture and lighting to the face; the clip ends with this block, before the
        // rim and screws are drawn.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (facePath);

        // Rounded outwards to whole pixels, so the texture covers the face to its edges.
        const auto faceInImage = face.transformedBy (toImage).getSmallestIntegerContainer();
        const auto texture =
            renderFaceTexture (faceInImage.getWidth(), faceInImage.getHeight(), scale, finish, variant);
        // The inverse cancels the transform set on the context, so each texture pixel lands on one
        // image pixel without resampling.
        g.drawImageTransformed (
            texture, juce::AffineTransform::translation ((float) faceInImage.getX(), (float) faceInImage.getY())
                         .followedBy (toImage.inverted()));

        juce::ColourGradient glow (colours.light.withAlpha (0.1f), face.getTopLeft(), colours.light.withAlpha (0.0f),
                                   face.getTopLeft() + juce::Point<float> (0.55f * face.getWidth(), face.getHeight()),
                                   false);
        glow.addColour (0.3, colours.light.withAlpha (0.02f));
        g.setGradientFill (glow);
        g.fillRect (face);

        // For a face 100 units high the centre lies 37 units above the panel, so only the outer
        // part of this light falls on the face.
        const juce::Point<float> lightCentre (3.0f + 0.2f * face.getWidth(), 3.0f - 0.4f * face.getHeight());
        g.setGradientFill ({ colours.light.withAlpha (0.12f), lightCentre, colours.light.withAlpha (0.0f),
                             lightCentre.translated (face.getWidth() * 0.5f, 0.0f), true });
        g.fillRect (face);

        if (finish == Finish::black)
        {
            // Transparent except between 0.18 and 0.3 along the diagonal, which leaves one thin
            // band of light.
            juce::ColourGradient streak (juce::Colours::white.withAlpha (0.0f), face.getTopLeft(),
                                         juce::Colours::white.withAlpha (0.0f), face.getBottomRight(), false);
            streak.addColour (0.18, juce::Colours::white.withAlpha (0.0f));
            streak.addColour (0.26, juce::Colours::white.withAlpha (0.045f));
            streak.addColour (0.3, juce::Colours::white.withAlpha (0.0f));
            g.setGradientFill (streak);
            g.fillRect (face);
        }

        juce::ColourGradient shade (juce::Colours::transparentBlack, 0.0f, face.getY(),
                                    juce::Colours::black.withAlpha (0.35f), 0.0f, face.getBottom(), false);
        shade.addColour (0.6, juce::Colours::black.withAlpha (0.05f));
        g.setGradientFill (shade);
        g.fillRect (face);

        const juce::Point<float> spot (0.3f * W, 6.4f / unit);
        juce::ColourGradient spotLight (juce::Colours::white.withAlpha (0.17f), spot,
                                        juce::Colours::white.withAlpha (0.0f), spot.translated (250.0f, 0.0f), true);
        spotLight.addColour (0.35, juce::Colours::white.withAlpha (0.085f));
        spotLight.addColour (0.7, juce::Colours::white.withAlpha (0.015f));
        // Flattens the round light to 0.6 of its height about its own centre, so it reaches 250
        // units sideways but 150 down. The ellipse ends where the gradient reaches zero.
        juce::Graphics::ScopedSaveState squash (g);
        g.addTransform (juce::AffineTransform::scale (1.0f, 0.6f, spot.x, spot.y));
        g.setGradientFill (spotLight);
        g.fillEllipse (juce::Rectangle<float> (500.0f, 500.0f).withCentre (spot));
    }

    g.setColour (juce::Colours::black.withAlpha (0.7f));
    // Inset by half the line width, so the stroke lies wholly inside the face edge.
    g.strokePath (chamfered (face.reduced (0.5f), c - 1.5f), juce::PathStrokeType (1.0f));
    g.setColour (colours.light.withAlpha (0.22f));
    g.fillRect (juce::Rectangle<float> (c, 4.0f, W - 2.0f * c, 1.0f));

    const juce::Point<float> screws[] {
        { 14.0f, 14.0f }, { W - 14.0f, 14.0f }, { 14.0f, H - 14.0f }, { W - 14.0f, H - 14.0f }
    };
    for (int i = 0; i < 4; ++i)
        drawScrew (g, screws[i], i, colours);
    return image;
}

namespace
{
/** Rendered panels kept while JUCE runs: an editor opened again, or a second instance's, finds
    its panels ready instead of rendering them anew. Bounded. Used on the message thread only; a
    panel rendered ahead renders on a thread of its own, which touches nothing but its render. */
class SharedPanels final : public juce::DeletedAtShutdown
{
public:
    // Clearing the instance pointer keeps getInstance from handing out a deleted object.
    ~SharedPanels() override { clearSingletonInstance(); } // the futures wait for renders under way

    // Waits if a prefetch of this panel is still rendering. The returned image shares its pixels
    // with the list, so callers must not draw into it.
    juce::Image get (juce::Rectangle<int> size, float scale, Finish finish, int variant)
    {
        if (auto* entry = find (size, scale, finish, variant))
            return entry->image.get();
        return add (size, scale, finish, variant, std::launch::deferred).get(); // rendered here, now
    }

    /** The render of the panel, started on a thread of its own unless there is one. */
    std::shared_future<juce::Image> prefetch (juce::Rectangle<int> size, float scale, Finish finish, int variant)
    {
        if (auto* entry = find (size, scale, finish, variant))
            return entry->image;
        return add (size, scale, finish, variant, std::launch::async);
    }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (SharedPanels)

private:
    struct Entry
    {
        int width, height;
        float scale;
        Finish finish;
        int variant;
        std::shared_future<juce::Image> image;
    };

    /** The entry, moved to the most recent place; null when there is none. */
    Entry* find (juce::Rectangle<int> size, float scale, Finish finish, int variant)
    {
        for (auto it = recent.begin(); it != recent.end(); ++it)
        {
            // The scale must match exactly, so a prefetch helps only when its predicted scale
            // equals the one drawPanel later obtains.
            if (it->width == size.getWidth() && it->height == size.getHeight() && it->scale == scale
                && it->finish == finish && it->variant == variant)
            {
                // Moved out before erasing, since erase shifts later entries and invalidates the
                // iterator. The returned pointer holds only until the list next changes.
                auto found = std::move (*it);
                recent.erase (it);
                recent.push_back (std::move (found));
                return &recent.back();
            }
        }
        return nullptr;
    }

    std::shared_future<juce::Image> add (juce::Rectangle<int> size, float scale, Finish finish, int variant,
                                         std::launch how)
    {
        // The front is the least recently used entry, because find moves each hit to the back.
        if (recent.size() >= capacity)
            recent.erase (recent.begin()); // a render under way is kept by whoever waits for it
        // A deferred render runs inside the first get(), on the calling thread; an async one
        // starts on its own thread.
        auto image = std::async (how, renderPanel, size, scale, finish, variant).share();
        recent.push_back ({ size.getWidth(), size.getHeight(), scale, finish, variant, image });
        return image;
    }

    static constexpr size_t capacity = 8;
    std::vector<Entry> recent;
};

JUCE_IMPLEMENT_SINGLETON (SharedPanels)
} // namespace

void PanelCache::drawPanel (juce::Graphics& g, juce::Component& component, juce::Rectangle<int> area, Finish newFinish,
                            int newVariant)
{
    const auto s = stableRenderScale (g, component, 2.0f, 4.0f);
    // Only the size is compared, not the position, so a panel that merely moves keeps its image.
    // Small scale changes, up to 0.01, do not trigger a render either.
    if (! image.isValid() || area.getWidth() != size.getWidth() || area.getHeight() != size.getHeight()
        || std::abs (s - scale) > 0.01f || newFinish != finish || newVariant != variant)
    {
        size = area.withZeroOrigin();
        scale = s;
        finish = newFinish;
        variant = newVariant;
        image = SharedPanels::getInstance()->get (size, scale, finish, variant);
        // Marks the resampled copy as out of date, which the shownRender test below picks up.
        ++renders;
    }

    // Snap the image's corner to the device pixel grid so the panel stays crisp.
    const auto pixelScale = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    // At 1.5 device pixels per unit, 5 is 7.5 device pixels, rounds to 8 and becomes 5.33.
    const auto snap = [pixelScale] (float v) { return std::round (v * pixelScale) / pixelScale; };
    const auto x = snap ((float) (area.getX() - shadowRoom)), y = snap ((float) (area.getY() - shadowRoom));
    if (shownRender != renders || std::abs (pixelScale - shownScale) > 0.01f)
    {
        // Resampled once at high quality instead of at each paint. An image 328 wide at scale 2
        // becomes 246 wide on a 1.5 display.
        shown = image.rescaled (juce::jmax (1, juce::roundToInt ((float) image.getWidth() * pixelScale / scale)),
                                juce::jmax (1, juce::roundToInt ((float) image.getHeight() * pixelScale / scale)),
                                juce::Graphics::highResamplingQuality);
        shownScale = pixelScale;
        shownRender = renders;
    }
    // Sizes the copy back to component units: 328 / 2 / 246 draws it 164 wide, which is 246 device
    // pixels again, one for one. The shadow margin extends beyond area on every side.
    g.drawImageTransformed (shown,
                            juce::AffineTransform::scale ((float) image.getWidth() / scale / (float) shown.getWidth(),
                                                          (float) image.getHeight() / scale / (float) shown.getHeight())
                                .translated (x, y));
}
PanelCache::~PanelCache()
{
    // Without a prefetch the future has no state, and waiting on it would be undefined.
    if (prefetched.valid())
        prefetched.wait();
}

// Call on the message thread, which owns the shared list. It does not set image: drawPanel
// collects the render through SharedPanels::get, waiting for whatever remains of it.
void PanelCache::prefetch (juce::Component& component, juce::Rectangle<int> area, Finish newFinish, int newVariant)
{
    if (image.isValid() && area.getWidth() == size.getWidth() && area.getHeight() == size.getHeight()
        && newFinish == finish && newVariant == variant)
        return;
    // Holding the future keeps the render alive if the list drops its entry. The last holder of an
    // unfinished std::async result blocks when letting go, so replacing an earlier prefetch here
    // can wait for it.
    prefetched = SharedPanels::getInstance()->prefetch (
        area.withZeroOrigin(), likelyRenderScale (component, 2.0f, 4.0f), newFinish, newVariant);
}
} // namespace atlas::onyx
