/*
 * Makes the manual's pictures of the editor, most of them cut to one area and marked with numbered
 * badges or name tags. For each, render runs a callback that brings the editor into the wanted
 * state and returns a Shot, then cuts the image and draws the marks on it. Shots are in the
 * editor's own coordinates; only render deals in pixels. Badges and legend are filled together in
 * focus order, so a number on the picture and its place in the list agree. The legend is shared
 * between pictures, so each is added before the next numbered one is rendered.
 */
#include "manual/ManualPictures.h"

#include "gallery/GallerySheets.h"

#include "atlas/gui/Fonts.h"
#include "ember/plugin/EmberProcessor.h"
#include "ember/gui/EmberEditor.h"

namespace tundra::manual
{
namespace
{
// Also stored with each picture, since the page divides the pixel size by it.
constexpr float pictureScale = 2.0f; // sharp on high-density screens and in print
const juce::Colour badgeFill { 0xffd8ccff }, badgeInk { 0xff15131f };

/** Where a component lies in the editor's picture, in the editor's coordinates. */
juce::Rectangle<float> areaOf (ember::EmberEditor& editor, juce::Component& c)
{
    return editor.getLocalArea (&c, c.getLocalBounds()).toFloat();
}

/** A numbered badge and where its centre goes. */
struct Badge
{
    juce::Point<float> centre;
    int number;
};

/** Where a control's badge goes, from the control's area; each picture has its own rule, clear
    of the labels it would hide. */
using BadgePlace = std::function<juce::Point<float> (juce::Rectangle<float>)>;

// The badge with its rim reaches 11.5 from its centre, so a distance of 12 just clears the
// control. The header picture keeps only the x from this rule and sets y itself.
const BadgePlace below = [] (juce::Rectangle<float> a)
{ return juce::Point<float> (a.getCentreX(), a.getBottom() + 12.0f); };
// The mirror image of below; the footer picture likewise replaces the y.
const BadgePlace above = [] (juce::Rectangle<float> a)
{ return juce::Point<float> (a.getCentreX(), a.getY() - 12.0f); };

/** A knob's badge left of its value box; a wide control's above its right end; a small one's to its left. */
const BadgePlace onPlate = [] (juce::Rectangle<float> a)
{
    // Height is tested first, so anything 80 or taller counts as a knob, however wide. Below that,
    // a control of 120 by 24 is wide (120 > 48) and one of 30 by 24 is small.
    if (a.getHeight() >= 80.0f)
        return juce::Point<float> (a.getX() - 1.0f, a.getBottom() - 10.0f);
    if (a.getWidth() > 2.0f * a.getHeight())
        return juce::Point<float> (a.getRight() - 8.0f, a.getY() - 15.0f);
    return juce::Point<float> (a.getX() - 15.0f, a.getCentreY());
};

/** A label with a leader line to the point it names. */
struct Tag
{
    // The leader starts at the first point; the text box is centred on the second.
    juce::Point<float> at, labelCentre;
    juce::String text;
};

void drawBadge (juce::Graphics& g, const Badge& b)
{
    const auto circle = juce::Rectangle<float> (20.0f, 20.0f).withCentre (b.centre);
    g.setColour (badgeInk);
    // The larger dark circle goes down first, and the fill then covers all but a rim of 1.5.
    g.fillEllipse (circle.expanded (1.5f));
    g.setColour (badgeFill);
    g.fillEllipse (circle);
    g.setColour (badgeInk);
    g.setFont (atlas::faceFont (atlas::Face::onyx, 3, 13.0f));
    g.drawText (juce::String (b.number), circle, juce::Justification::centred, false);
}

void drawTag (juce::Graphics& g, const Tag& t)
{
    const auto font = atlas::faceFont (atlas::Face::onyx, 3, 12.5f);
    // Leaves 7 on each side of the text.
    const auto width = font.getStringWidthFloat (t.text) + 14.0f;
    const auto box = juce::Rectangle<float> (width, 20.0f).withCentre (t.labelCentre);
    g.setColour (badgeFill.withAlpha (0.9f));
    // The leader ends at the point of the box nearest to its start. Line and dot are drawn before
    // the box, so the box covers them where they overlap.
    g.drawLine ({ t.at, box.getConstrainedPoint (t.at) }, 1.5f);
    g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (t.at));
    g.setColour (badgeInk);
    g.fillRoundedRectangle (box.expanded (1.5f), 6.0f);
    g.setColour (badgeFill);
    g.fillRoundedRectangle (box, 5.0f);
    g.setColour (badgeInk);
    g.setFont (font);
    g.drawText (t.text, box, juce::Justification::centred, false);
}

/** The editor rendered after `arrange`, cut to an area, with badges and tags drawn over it. */
struct Shot
{
    // In editor coordinates, like everything in a Shot. Left empty, it means the whole window.
    juce::Rectangle<float> crop;
    std::vector<Badge> badges;
    std::vector<Tag> tags;
    /** Filled with the colour at `backdropFrom` before the badges, for them to stand on. */
    juce::Rectangle<float> band;
    // Looked up in the uncut picture, so it may lie outside the crop.
    juce::Point<float> backdropFrom;
};

juce::Image render (const std::function<Shot (ember::EmberEditor&)>& arrange)
{
    // Filled by the callback while editorSheet runs. A Shot holds values and no pointers to
    // components, so it can be used after that call has returned.
    Shot shot;
    auto whole = editorSheet (1.0f, pictureScale, [&] (ember::EmberEditor& editor) { shot = arrange (editor); });
    if (shot.crop.isEmpty())
        shot.crop = whole.getBounds().toFloat() / pictureScale;

    // Rounds outwards so that no partly covered pixel is lost: x from 10.25 to 30.75 is 20.5 to
    // 61.5 in pixels and becomes 20 to 62. The intersection is needed because crops are widened
    // and may pass the window's edge.
    const auto pixels = (shot.crop * pictureScale).getSmallestIntegerContainer().getIntersection (whole.getBounds());
    // A clipped image shares its pixels with the original. The copy keeps the drawing below out of
    // whole, which is still read for the band's colour.
    auto image = whole.getClippedImage (pixels).createCopy();
    juce::Graphics g (image);
    // Moves first and scales second, so marks can be drawn in editor coordinates: with a crop
    // starting at x 100, a point at 110 lands on pixel 20.
    g.addTransform (juce::AffineTransform::translation (-shot.crop.getX(), -shot.crop.getY()).scaled (pictureScale));
    if (! shot.band.isEmpty())
    {
        // getPixelAt knows nothing of the transform on g, so the point is scaled by hand. The band
        // is filled before tags and badges, which it would otherwise cover.
        const auto at = (shot.backdropFrom * pictureScale).roundToInt();
        g.setColour (whole.getPixelAt (at.x, at.y));
        g.fillRect (shot.band);
    }
    for (const auto& tag : shot.tags)
        drawTag (g, tag);
    for (const auto& badge : shot.badges)
        drawBadge (g, badge);
    return image;
}

/** Numbers the given controls in order, and names them in the legend by their titles. */
Shot numbered (ember::EmberEditor& editor, juce::Rectangle<float> crop, const std::vector<juce::Component*>& controls,
               const BadgePlace& place, juce::StringArray& legend)
{
    Shot shot;
    shot.crop = crop;
    // Callers pass the same array for several pictures, so the names of the one before have to go.
    legend.clear();
    for (auto* c : controls)
    {
        // The size is read before the badge is added, so numbering starts at 1 and matches the
        // title added to the legend next.
        shot.badges.push_back ({ place (areaOf (editor, *c)), (int) shot.badges.size() + 1 });
        legend.add (c->getTitle());
    }
    return shot;
}

// Keeps the focus order. The pointers belong to the editor, so they are for use inside the render
// callback only.
template <typename Predicate>
std::vector<juce::Component*> controlsWhere (ember::EmberEditor& editor, Predicate keep)
{
    std::vector<juce::Component*> chosen;
    for (auto* c : editor.focusOrder())
        if (keep (*c))
            chosen.push_back (c);
    return chosen;
}

/** The screen's handles and cut lines named beside them. */
Shot labelledScreen (ember::EmberEditor& editor)
{
    auto& screen = editor.getScreen();
    // The dragged picture changes parameters just before this function runs, so the screen is
    // refreshed before its item positions are read.
    screen.refresh();
    const auto plot = editor.getLocalArea (&screen, screen.getPlotArea()).toFloat();
    Shot shot;
    shot.crop = plot.expanded (14.0f, 8.0f);
    const std::pair<int, const char*> names[] { { ember::EmberScreen::lowHandle, "L: Low Decay" },
                                                { ember::EmberScreen::midHandle, "M: Decay" },
                                                { ember::EmberScreen::highHandle, "H: High Decay" },
                                                { ember::EmberScreen::lowCutLine, "Low Cut" },
                                                { ember::EmberScreen::highCutLine, "High Cut" } };
    for (const auto& [item, text] : names)
    {
        const auto at = editor.getLocalPoint (&screen, screen.itemPosition (item));
        // Relies on the order of the item constants: the three handles come before the cut lines.
        const bool handle = item <= ember::EmberScreen::highHandle;
        // A handle's name above it, or below where the plot's top is too near; a cut line's beside
        // it at the plot's top, inside the cuts, where the curve of a normal reverb does not reach.
        // Leaders start at a handle's rim.
        constexpr float handleRadius = 15.0f, gap = 36.0f;
        // The name needs the gap of 36 plus half its box, 10, above the handle. With the plot's
        // top at 100, a handle at 150 has room (104) and its name sits at 114; one at 140 has not
        // (94) and its name goes below, to 176.
        const bool nameAbove = at.y - gap - 10.0f > plot.getY();
        const auto labelY = handle ? at.y + (nameAbove ? -gap : gap) : plot.getY() + 14.0f;
        // Low Cut's name stands to the right of its line and High Cut's to the left, so both point
        // inwards.
        const auto labelX = handle ? at.x : at.x + (item == ember::EmberScreen::lowCutLine ? 44.0f : -44.0f);
        // Starting 15 from the handle's centre leaves a visible leader of 11 up to the box. A cut
        // line's leader starts on the line at the height of its name and runs level.
        const auto from =
            handle ? at.translated (0.0f, nameAbove ? -handleRadius : handleRadius) : juce::Point<float> (at.x, labelY);
        shot.tags.push_back ({ from, { labelX, labelY }, text });
    }
    return shot;
}
} // namespace

// The names given here are what the {{picture:<name>}} placeholders look up, so renaming one means
// changing the manual's source text too.
std::vector<Picture> renderPictures()
{
    std::vector<Picture> pictures;
    // Takes the legend by value, so each picture keeps its own copy when the shared one is
    // refilled. Without a legend the page shows no list.
    const auto add = [&] (const char* name, juce::Image image, const juce::String& alt, const juce::String& caption,
                          juce::StringArray legend = {}) {
        pictures.push_back ({ name, std::move (image), pictureScale, alt, caption, std::move (legend) });
    };

    add ("editor", render ([] (ember::EmberEditor&) { return Shot {}; }),
         "The Tundra Reverb window: the header with the preset field at the top, the decay screen below it, two plates "
         "of controls, the output meter at the right and the footer with the help line and chips at the bottom.",
         "The whole window at 100 %.");

    juce::StringArray legend;
    // Rendered in a statement of its own because it fills legend. Inside the call to add, the
    // order of arguments is not fixed, and the texts could be built from the old legend.
    auto header = render (
        [&] (ember::EmberEditor& e)
        {
            const auto area = areaOf (e, e.getHeader());
            auto shot = numbered (e, area.withHeight (area.getHeight() + 26.0f),
                                  controlsWhere (e, [&] (juce::Component& c) { return e.getHeader().isParentOf (&c); }),
                                  below, legend);
            // A strip of 26 right under the header, inside the enlarged crop, hides what lies
            // there in the window and gives the badges an even ground.
            shot.band = area.withY (area.getBottom()).withHeight (26.0f);
            shot.backdropFrom = area.getTopLeft() + juce::Point<float> (4.0f, 4.0f);
            // Controls differ in height, so the badges are put on one line in the middle of the
            // band.
            for (auto& badge : shot.badges)
                badge.centre.y = area.getBottom() + 13.0f;
            return shot;
        });
    add ("header", header,
         "The header, its controls numbered from 1 to " + juce::String (legend.size()) + " as in the list below.",
         "The header.", legend);

    // 0 is the top plate and 1 the bottom one, the same indexes groupOf uses in ManualFacts.cpp.
    for (const auto plate : { 0, 1 })
    {
        auto image = render (
            [&] (ember::EmberEditor& e)
            {
                auto& plates = e.getPlates();
                // plateAreas are relative to the plates component, so the area is converted before
                // it is compared with control areas in editor coordinates.
                const auto area = e.getLocalArea (&plates, plates.plateAreas[(size_t) plate]).toFloat().expanded (4.0f);
                return numbered (
                    e, area,
                    controlsWhere (e, [&] (juce::Component& c)
                                   { return plates.isParentOf (&c) && area.contains (areaOf (e, c).getCentre()); }),
                    onPlate, legend);
            });
        const juce::String which = plate == 0 ? "top" : "bottom";
        add (plate == 0 ? "top-plate" : "bottom-plate", image,
             "The " + which + " plate, its controls numbered from 1 to " + juce::String (legend.size()) + ": "
                 + legend.joinIntoString (", ") + ".",
             "The " + which + " plate.", legend);
    }

    auto strip = render (
        [&] (ember::EmberEditor& e)
        {
            auto& outputStrip = e.getOutputStrip();
            const auto area = areaOf (e, outputStrip);
            // Takes only the height from the control; x is the same for all, so the badges form a
            // column beside the strip.
            const auto leftOfStrip = [area] (juce::Rectangle<float> a)
            { return juce::Point<float> (area.getX() - 14.0f, a.getCentreY()); };
            auto shot = numbered (e, area.expanded (6.0f).withLeft (area.getX() - 28.0f),
                                  controlsWhere (e, [&] (juce::Component& c)
                                                 { return outputStrip.isParentOf (&c) || &c == &e.getOutputKnob(); }),
                                  leftOfStrip, legend);
            // Runs from the crop's left edge, 28 left of the strip, to 2 short of it. The badges,
            // centred at 14, reach from 25.5 to 2.5 and so stay within it.
            shot.band = shot.crop.withWidth (area.getX() - 2.0f - shot.crop.getX());
            // The ground is taken from the footer, near its top left corner.
            shot.backdropFrom = areaOf (e, e.getFooter()).getTopLeft() + juce::Point<float> (4.0f, 4.0f);
            return shot;
        });
    // The description is fixed text, so it holds only while the focus order has the meter before
    // the knob.
    add ("output-strip", strip, "The output strip: 1, the output meter with its peak readout; 2, the Output knob.",
         "The output strip.", legend);

    auto footer = render (
        [&] (ember::EmberEditor& e)
        {
            const auto area = areaOf (e, e.getFooter());
            // Moves only the top edge, so the crop gains a strip of 28 above the footer for the
            // badges.
            auto shot = numbered (e, area.withTop (area.getY() - 28.0f),
                                  controlsWhere (e, [&] (juce::Component& c) { return e.getFooter().isParentOf (&c); }),
                                  above, legend);
            shot.band = area.withTop (area.getY() - 28.0f).withHeight (28.0f);
            shot.backdropFrom = area.getTopLeft() + juce::Point<float> (4.0f, 4.0f);
            for (auto& badge : shot.badges)
                badge.centre.y = area.getY() - 14.0f; // above the chips: below them is the window's edge
            return shot;
        });
    add ("footer", footer,
         "The footer: the help line at the left, then the chips numbered 1 to " + juce::String (legend.size()) + ": "
             + legend.joinIntoString (", ") + ".",
         "The footer's chips.", legend);

    add ("decay-screen", render ([] (ember::EmberEditor& e) { return labelledScreen (e); }),
         "The decay screen at the default settings: a curve of decay time across the frequencies with the handles L, M "
         "and H on it, "
         "and two dashed vertical lines, Low Cut at the left and High Cut at the right.",
         "The decay screen: L, M and H set the decay of the lows, the mids and the highs; the dashed lines are the "
         "cuts.");
    // Filled while afterDrag is rendered and read for the caption, so the rendering has to come
    // first.
    juce::StringArray dragged;
    auto afterDrag = render (
        [&dragged] (ember::EmberEditor& e)
        {
            // What dragging M up, L up, H down and both cut lines inwards leaves.
            auto& state = dynamic_cast<ember::EmberProcessor&> (*e.getAudioProcessor()).getValueTreeState();
            for (const auto& [id, value] : { std::pair<const char*, float> { "decay", 4.5f },
                                             { "lowDecay", 1.8f },
                                             { "highDecay", 0.3f },
                                             { "lowCut", 250.0f },
                                             { "highCut", 6000.0f } })
            {
                // The values above are in the parameters' own units and are converted to the 0 to
                // 1 that the host call takes.
                auto* p = state.getParameter (id);
                p->setValueNotifyingHost (p->convertTo0to1 (value));
                // Read back after setting, so the caption quotes the text the parameter itself
                // gives for its new value.
                dragged.add (p->getName (64) + " " + p->getCurrentValueAsText());
            }
            return labelledScreen (e);
        });
    add ("decay-screen-dragged", afterDrag,
         "The decay screen after dragging: M higher for a longer decay, L higher still, H pulled down so the highs die "
         "away "
         "sooner, and both cut lines moved inwards.",
         "After a drag: " + dragged.joinIntoString (", ") + ".");

    add ("preset-browser",
         render (
             [] (ember::EmberEditor& e)
             {
                 // Opened before the picture is taken; the empty Shot then shows the whole window
                 // with no marks.
                 e.getHeader().showPresetBrowser ({});
                 return Shot {};
             }),
         "The preset browser open over the window: a search field, the keys Default, Init, Revert, Save and More, "
         "and the list of presets by category.",
         "The preset browser.");

    add ("focus-ring",
         render (
             [] (ember::EmberEditor& e)
             {
                 // The texts below speak of the Decay knob, so index 0 has to stay that knob.
                 auto& knob = e.getPlates().getKnob (0);
                 // Nothing gives the knob the keyboard focus here, so the ring is switched on
                 // directly.
                 knob.setFocusRingForced (true);
                 Shot shot;
                 // The margin leaves room for the ring round the knob and shows some of what
                 // surrounds it.
                 shot.crop = areaOf (e, knob).expanded (40.0f, 12.0f);
                 return shot;
             }),
         "The Decay knob with the focus ring round it: the keyboard is on this knob.",
         "The focus ring on the Decay knob.");
    return pictures;
}
} // namespace tundra::manual
