#include "ember/gui/EmberScreen.h"

#include "atlas/gui/Help.h"
#include "ember/dsp/EmberProcessor.h"

#include <cmath>

namespace ember
{
namespace
{
struct ItemTraits
{
    const juce::String& parameterId;
    double frequency; // where a handle sits on the curve; unused for the cut lines
    const char* help;
};

const juce::String screenHelp { "Decay across the spectrum: drag L / M / H up or down, the dashed cut lines sideways" };
const char* const cutHelp = "Cut (wet only): drag sideways, Shift = fine, double-click = default";

const ItemTraits& traitsOf (int item)
{
    static const ItemTraits traits[] {
        { ids::lowDecay, 80.0, "Low Decay: low-end decay vs mid. Drag up/down, Shift = fine, double-click = default" },
        { ids::decay, 1000.0, "Decay: time for the tail to fall by 60 dB. Drag up/down, Shift = fine, double-click = default" },
        { ids::highDecay, 9000.0, "High Decay: high-end decay vs mid. Drag up/down, Shift = fine, double-click = default" },
        { ids::lowCut, 0.0, cutHelp },
        { ids::highCut, 0.0, cutHelp },
    };
    return traits[item];
}

float& snapshotValueOf (DecaySnapshot& snapshot, int item)
{
    switch (item)
    {
        case EmberScreen::lowHandle: return snapshot.lowDecay;
        case EmberScreen::midHandle: return snapshot.decay;
        case EmberScreen::highHandle: return snapshot.highDecay;
        case EmberScreen::lowCutLine: return snapshot.lowCut;
        default: return snapshot.highCut;
    }
}

constexpr float handleReach = 15.0f;   // pixels from a handle's centre
constexpr float lineReach = 5.0f;      // pixels either side of a cut line
constexpr float readoutHeight = 20.0f; // a cut line's readout, above the handles of a curve at rest
constexpr double fineFactor = 0.15;    // with Shift
constexpr int bisectionSteps = 24;
} // namespace

//==============================================================================
float EmberScreen::Geometry::xOf (double frequency) const noexcept
{
    return (float) (std::log (frequency / 20.0) / std::log (1000.0)) * width;
}

float EmberScreen::Geometry::yOf (double seconds) const noexcept
{
    return baseline() - (float) (seconds / yMax) * (baseline() - topMargin);
}

double EmberScreen::Geometry::frequencyAt (float x) const noexcept
{
    return 20.0 * std::pow (1000.0, (double) x / std::max (width, 1.0f));
}

double EmberScreen::Geometry::secondsPerPixel() const noexcept
{
    return yMax / std::max (1.0f, baseline() - topMargin);
}

//==============================================================================
EmberScreen::EmberScreen (EmberProcessor& reverbProcessor)
    : processor (reverbProcessor),
      vblank (this, [this] { refresh(); })
{
    setOpaque (true);
    for (int item = lowHandle; item <= highCutLine; ++item)
        itemParameters[(size_t) item] = processor.getValueTreeState().getParameter (traitsOf (item).parameterId);

    snapshot = takeDecaySnapshot (processor);
    model = buildDecayModel (snapshot);
    yMax = chooseTimeAxisTop (model);
    atlas::setHelp (*this, screenHelp);
}

EmberScreen::~EmberScreen()
{
    if (dragItem != none)
        parameterOf (dragItem).endChangeGesture();
}

void EmberScreen::setPlotArea (juce::Rectangle<int> area)
{
    plotArea = area;
    repaint();
}

void EmberScreen::refresh()
{
    const auto latest = takeDecaySnapshot (processor);
    if (latest == snapshot)
        return;
    snapshot = latest;
    model = buildDecayModel (snapshot);
    if (dragItem == none) // the axis stays put under a dragged handle
        yMax = chooseTimeAxisTop (model);
    repaintPlot();
}

void EmberScreen::repaintPlot()
{
    repaint (plotArea);
}

EmberScreen::Geometry EmberScreen::geometry() const noexcept
{
    return { (float) plotArea.getWidth(), (float) plotArea.getHeight(), yMax };
}

juce::RangedAudioParameter& EmberScreen::parameterOf (int item) const
{
    return *itemParameters[(size_t) item];
}

juce::Point<float> EmberScreen::handlePosition (int item) const
{
    const auto geo = geometry();
    const auto frequency = traitsOf (item).frequency;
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

int EmberScreen::itemAt (juce::Point<float> position) const
{
    if (plotArea.isEmpty())
        return none;

    const auto p = position - plotArea.getPosition().toFloat();
    if (! snapshot.freeze)
        for (int item = lowHandle; item <= highHandle; ++item)
            if (handlePosition (item).getDistanceFrom (p) < handleReach)
                return item;

    const auto geo = geometry();
    if (p.y < 0.0f || p.y > geo.baseline())
        return none;
    const auto toLow = std::abs (p.x - geo.xOf (snapshot.lowCut));
    const auto toHigh = std::abs (p.x - geo.xOf (snapshot.highCut));
    if (std::min (toLow, toHigh) >= lineReach)
        return none;
    return toLow <= toHigh ? lowCutLine : highCutLine;
}

void EmberScreen::updateHover (juce::Point<float> position)
{
    const auto item = itemAt (position);
    if (item != hoverItem)
    {
        hoverItem = item;
        repaintPlot();
    }
    setMouseCursor (item == none     ? juce::MouseCursor::NormalCursor
                    : isHandle (item) ? juce::MouseCursor::UpDownResizeCursor
                                      : juce::MouseCursor::LeftRightResizeCursor);
    atlas::setHelp (*this, item == none ? screenHelp : juce::String (traitsOf (item).help));
}

//==============================================================================
void EmberScreen::mouseMove (const juce::MouseEvent& e)
{
    mouseInside = true;
    updateHover (e.position);
}

void EmberScreen::mouseExit (const juce::MouseEvent&)
{
    mouseInside = false;
    if (dragItem == none && hoverItem != none)
    {
        hoverItem = none;
        repaintPlot();
    }
}

void EmberScreen::mouseDown (const juce::MouseEvent& e)
{
    updateHover (e.position);
    if (hoverItem == none)
        return;

    dragItem = hoverItem;
    lastMouse = e.position;
    dragValue = isHandle (dragItem) ? model.reverbTimeAt (traitsOf (dragItem).frequency) : (double) snapshotValueOf (snapshot, dragItem);
    parameterOf (dragItem).beginChangeGesture();
}

void EmberScreen::mouseDrag (const juce::MouseEvent& e)
{
    if (dragItem == none)
        return;

    const auto fine = e.mods.isShiftDown() ? fineFactor : 1.0;
    const auto moved = e.position - lastMouse;
    lastMouse = e.position;
    const auto geo = geometry();

    if (isHandle (dragItem))
    {
        // Up lengthens the time; the handle follows the pointer as far as the parameter allows.
        const auto target = std::max (0.01, dragValue - geo.secondsPerPixel() * moved.y * fine);
        dragValue = setFromReverbTime (dragItem, target);
        return;
    }

    auto& parameter = parameterOf (dragItem);
    const auto frequency = geo.frequencyAt ((float) (geo.xOf (dragValue) + moved.x * fine));
    dragValue = (double) parameter.getNormalisableRange().getRange().clipValue ((float) frequency);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 ((float) dragValue));
}

void EmberScreen::mouseUp (const juce::MouseEvent& e)
{
    if (dragItem != none)
        parameterOf (dragItem).endChangeGesture();
    dragItem = none;

    // The values of the drag's last step may not have been taken yet: the axis fits the result.
    refresh();
    yMax = chooseTimeAxisTop (model);
    updateHover (e.position);
    repaintPlot();
}

void EmberScreen::mouseDoubleClick (const juce::MouseEvent& e)
{
    updateHover (e.position);
    if (hoverItem == none)
        return;
    auto& parameter = parameterOf (hoverItem);
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (parameter.getDefaultValue());
    parameter.endChangeGesture();
}

double EmberScreen::setFromReverbTime (int item, double target)
{
    auto& parameter = parameterOf (item);
    const auto frequency = traitsOf (item).frequency;
    const auto timeAt = [&] (double normalised)
    {
        auto trial = snapshot;
        snapshotValueOf (trial, item) = parameter.convertFrom0to1 ((float) juce::jlimit (0.0, 1.0, normalised));
        return buildDecayModel (trial).reverbTimeAt (frequency);
    };

    double t = 0.0;
    if (target >= timeAt (1.0))
    {
        t = 1.0;
    }
    else if (target > timeAt (0.0))
    {
        double lo = 0.0, hi = 1.0;
        for (int step = 0; step < bisectionSteps; ++step)
        {
            const auto mid = 0.5 * (lo + hi);
            (target > timeAt (mid) ? lo : hi) = mid;
        }
        t = lo;
    }
    parameter.setValueNotifyingHost ((float) t);
    return timeAt (parameter.getValue());
}

juce::String EmberScreen::readoutText (int item) const
{
    const auto valueText = [this, item] { return parameterOf (item).getCurrentValueAsText(); };
    const auto timeText = [this, item] { return "   " + juce::String (model.reverbTimeAt (traitsOf (item).frequency), 2) + " s"; };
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
