/*
 * Keeps the decay plot in step with the parameters and works out where its handles and cut lines
 * lie. A parameter change wakes the display frames, and each frame calls refresh, which compares a
 * new snapshot with the last one and, on a difference, rebuilds the model, chooses the time axis
 * and repaints. Geometry converts between plot pixels and frequency or time using the plot's size
 * and yMax. Handle positions come from the model and cut positions from the snapshot, so both must
 * be current before placeItems moves the focusable sliders.
 */
#include "ember/gui/EmberScreen.h"

#include "atlas/gui/Announce.h"
#include "atlas/gui/FocusOrder.h"
#include "atlas/gui/Help.h"
#include "ember/plugin/EmberProcessor.h"

#include <cmath>

namespace ember
{
namespace
{
const char* const cutHelp = "Cut (wet only): drag sideways, Shift = fine, double-click = default";

constexpr float readoutHeight = 20.0f;    // a cut line's readout, above the handles of a curve at rest
constexpr float ringRadius = 19.5f;       // the focus ring, clear of a highlighted handle
constexpr float lineRingHalfWidth = 5.0f; // clear of the readout beside the line
} // namespace

// The rows follow the Item enum, which indexes them directly, so none (-1) must not be passed;
// helpFor tests for it first. A cut line's frequency of 0 is never used for its position, which
// itemPosition takes from the snapshot.
const EmberScreen::ItemTraits& EmberScreen::traitsOf (int item)
{
    // Titles of their own: a screen reader must tell a handle from the knob of the same parameter.
    static const ItemTraits traits[] {
        { ids::lowDecay, 80.0, "Low Decay handle (L)",
          "Low Decay: low-end decay vs mid. Drag up/down, Shift = fine, double-click = default" },
        { ids::decay, 1000.0, "Decay handle (M)",
          "Decay: time for the tail to fall by 60 dB. Drag up/down, Shift = fine, double-click = default" },
        { ids::highDecay, 9000.0, "High Decay handle (H)",
          "High Decay: high-end decay vs mid. Drag up/down, Shift = fine, double-click = default" },
        { ids::lowCut, 0.0, "Low Cut line", cutHelp },
        { ids::highCut, 0.0, "High Cut line", cutHelp },
    };
    return traits[item];
}

juce::String EmberScreen::helpFor (int item)
{
    return item == none ? "Decay across the spectrum: drag L / M / H up or down, the dashed cut lines sideways"
                        : traitsOf (item).help;
}

float& EmberScreen::valueIn (Snapshot& s, int item)
{
    switch (item)
    {
        case lowHandle: return s.lowDecay;
        case midHandle: return s.decay;
        case highHandle: return s.highDecay;
        case lowCutLine: return s.lowCut;
        default: return s.highCut;
    }
}

//==============================================================================
float EmberScreen::Geometry::xOf (double frequency) const noexcept
{
    // Logarithmic over three decades: 20 Hz gives 0, 20 kHz gives the full width, and about 632 Hz
    // lies in the middle.
    return (float) (std::log (frequency / 20.0) / std::log (1000.0)) * width;
}

float EmberScreen::Geometry::yOf (double seconds) const noexcept
{
    // 0 s lies on the baseline and yMax at the top margin. For a height of 188 and a yMax of 4,
    // the baseline is 166 and 2 s lies at 166 - 0.5 * 148 = 92.
    return baseline() - (float) (seconds / yMax) * (baseline() - topMargin);
}

double EmberScreen::Geometry::frequencyAt (float x) const noexcept
{
    // The inverse of xOf; the lower limit on the width avoids a division by zero while the plot
    // has no size.
    return 20.0 * std::pow (1000.0, (double) x / std::max (width, 1.0f));
}

double EmberScreen::Geometry::secondsPerPixel() const noexcept
{
    return yMax / std::max (1.0f, baseline() - topMargin);
}

//==============================================================================
EmberScreen::EmberScreen (EmberProcessor& reverbProcessor)
    : processor (reverbProcessor),
      frames (*this, [this] (double) { return refresh(); }),
      parameterChanges (reverbProcessor.getParameters(), [this] { frames.wake(); })
{
    // An opaque component promises JUCE that its paint fills every pixel, as nothing behind it is
    // drawn.
    setOpaque (true);
    setMouseClickGrabsKeyboardFocus (false); // dragging a handle leaves the keys to the host
    // The snapshot, the model and the axis are set up in this order, each from the one before, and
    // placeItems at the end needs all three as well as the items.
    snapshot = takeDecaySnapshot (processor);
    model = buildDecayModel (snapshot);
    yMax = chooseTimeAxisTop (model);
    atlas::setHelp (*this, helpFor (none));

    for (int item = lowHandle; item <= highCutLine; ++item)
    {
        const auto& traits = traitsOf (item);
        auto& control =
            *(items[(size_t) item] = std::make_unique<EmberScreenItem> (
                  *processor.getValueTreeState().getParameter (traits.parameterId), traits.title, traits.help));
        // The focused item can be the active one, so a change of focus can change what the plot
        // shows.
        control.onFocusChange = [this] { repaintPlot(); };
        addAndMakeVisible (control);
    }
    placeItems();
}

EmberScreen::~EmberScreen() = default;

void EmberScreen::setPlotArea (juce::Rectangle<int> area)
{
    plotArea = area;
    placeItems();
    repaint();
}

atlas::Control& EmberScreen::getItemControl (int item) const { return *items[(size_t) item]; }

std::unique_ptr<juce::ComponentTraverser> EmberScreen::createFocusTraverser()
{
    // Read in the Tab order, L, M, H and the cuts, however the handles lie.
    return std::make_unique<atlas::ReadingOrderTraverser> (
        [this]
        {
            std::vector<juce::Component*> order;
            for (auto& item : items)
                order.push_back (item.get());
            return order;
        });
}

void EmberScreen::placeItems()
{
    for (int item = lowHandle; item <= highCutLine; ++item)
    {
        auto& control = *items[(size_t) item];
        control.setEnabled (! (isHandle (item) && snapshot.freeze)); // a frozen curve's handles are hidden
        const auto at = itemPosition (item);
        // Without a plot there is nothing to outline. A cut line's outline starts 2 pixels below
        // the plot's top and ends 20 above its bottom, just past the baseline.
        if (plotArea.isEmpty())
            control.setOutline ({});
        else if (isHandle (item))
            control.setOutline (juce::Rectangle<float> (2.0f * ringRadius, 2.0f * ringRadius).withCentre (at));
        else // along the dashed line
            control.setOutline ({ at.x - lineRingHalfWidth, (float) plotArea.getY() + 2.0f, 2.0f * lineRingHalfWidth,
                                  (float) plotArea.getHeight() - 22.0f });
    }
}

bool EmberScreen::refresh()
{
    const auto latest = takeDecaySnapshot (processor);
    if (latest == snapshot)
        return false;
    // Compared before the exchange below overwrites the old snapshot. Moving only a cut gives
    // false, so at rest the axis stays while the line still moves.
    const auto curveChanged = ! latest.hasTheSameCurveAs (snapshot);
    auto previous = std::exchange (snapshot, latest);
    // Tells assistive technology about just the items whose own value changed, after the new
    // snapshot is in place.
    for (int item = lowHandle; item <= highCutLine; ++item)
        if (valueIn (snapshot, item) != valueIn (previous, item))
            atlas::announce (*items[(size_t) item], juce::AccessibilityEvent::valueChanged);
    model = buildDecayModel (snapshot);
    // A drag steps the axis only when the curve nears its top or shrinks far below it, so that the
    // handle under the pointer does not jump with every move. At rest the axis fits the curve once
    // it changes: a cut moved after a drag leaves the axis as the drag left it.
    if (dragItem != none)
        yMax = timeAxisTopWhileDragging (yMax, peakReverbTime (model));
    else if (curveChanged)
        yMax = chooseTimeAxisTop (model);
    repaintPlot();
    return true;
}

void EmberScreen::repaintPlot()
{
    // The sliders move first, since a new model or axis shifts the handles they lie over.
    placeItems();
    repaint (plotArea);
}

EmberScreen::Geometry EmberScreen::geometry() const noexcept
{
    return { (float) plotArea.getWidth(), (float) plotArea.getHeight(), yMax };
}

juce::RangedAudioParameter& EmberScreen::parameterOf (int item) const { return items[(size_t) item]->getParameter(); }

int EmberScreen::focusedItem() const
{
    for (int item = lowHandle; item <= highCutLine; ++item)
        if (items[(size_t) item]->hasKeyboardFocus (false))
            return item;
    return none;
}

int EmberScreen::activeItem() const
{
    // A drag wins over the hover and the hover over the keyboard focus, so passing over another
    // item during a drag does not switch to it. A hovered item counts only while the mouse is
    // inside.
    if (dragItem != none)
        return dragItem;
    return mouseInside && hoverItem != none ? hoverItem : focusedItem();
}

juce::Point<float> EmberScreen::handlePosition (int item) const
{
    const auto geo = geometry();
    const auto frequency = traitsOf (item).frequency;
    // The height is the modelled time at the handle's fixed frequency, not the parameter's value,
    // so the handle sits on the curve even where the engine's result differs from the setting.
    return { geo.xOf (frequency), geo.yOf (model.reverbTimeAt (frequency)) };
}

juce::Point<float> EmberScreen::itemPosition (int item) const
{
    const auto origin = plotArea.getPosition().toFloat();
    if (isHandle (item))
        return origin + handlePosition (item);
    const auto cut = item == lowCutLine ? snapshot.lowCut : snapshot.highCut;
    return origin + juce::Point<float> (geometry().xOf (cut), readoutHeight);
}

juce::String EmberScreen::readoutText (int item) const
{
    const auto valueText = [this, item] { return parameterOf (item).getCurrentValueAsText(); };
    // Low and High Decay are set relative to the mid decay, so their readouts add the resulting
    // time in seconds at the handle's frequency. Decay is a time already and needs no addition.
    const auto timeText = [this, item]
    { return "   " + juce::String (model.reverbTimeAt (traitsOf (item).frequency), 2) + " s"; };
    switch (item)
    {
        case lowHandle: return "LOW DECAY " + valueText() + timeText();
        case midHandle: return "DECAY " + valueText();
        case highHandle: return "HIGH DECAY " + valueText() + timeText();
        case lowCutLine: return "LOW CUT " + valueText();
        case highCutLine: return "HIGH CUT " + valueText();
        default: return {};
    }
}
} // namespace ember
