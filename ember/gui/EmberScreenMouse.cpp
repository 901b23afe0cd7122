// The screen under the mouse: hover, drags that set a handle's time or a cut line's frequency
// (the pointer going with a dragged handle as the time axis steps), and double-clicks that
// restore a default.
#include "ember/gui/EmberScreen.h"

#include "atlas/gui/Help.h"

#include <cmath>

namespace ember
{
namespace
{
constexpr float handleReach = 15.0f; // pixels from a handle's centre
constexpr float lineReach = 5.0f;    // pixels either side of a cut line
constexpr double fineFactor = 0.15;  // with Shift
constexpr int bisectionSteps = 24;

/** Whether the pointer shows where it is: an unbounded drag hides it beyond the monitor's edge. */
bool pointerShown (const juce::Component& component, const juce::MouseInputSource& source)
{
    return component.getParentMonitorArea().reduced (2).toFloat().contains (source.getScreenPosition());
}
} // namespace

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
    setMouseCursor (item == none      ? juce::MouseCursor::NormalCursor
                    : isHandle (item) ? juce::MouseCursor::UpDownResizeCursor
                                      : juce::MouseCursor::LeftRightResizeCursor);
    atlas::setHelp (*this, helpFor (item));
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
    if (hoverItem == none || e.mods.isPopupMenu()
        || dragItem != none) // a right-click has no menu here and moves nothing
        return;

    dragItem = hoverItem;
    lastMouse = e.position;
    dragValue = isHandle (dragItem) ? model.reverbTimeAt (traitsOf (dragItem).frequency)
                                    : (double) valueIn (snapshot, dragItem);
    items[(size_t) dragItem]->beginGesture(); // the keyboard stays the host's
    // A Shift drag can need more travel than the monitor has: past its edge the pointer hides and the drag goes on.
    e.source.enableUnboundedMouseMovement (true, true);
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
        keepDraggedHandleInView (e);
        return;
    }

    auto& parameter = parameterOf (dragItem);
    const auto frequency = geo.frequencyAt ((float) (geo.xOf (dragValue) + moved.x * fine));
    dragValue = (double) parameter.getNormalisableRange().getRange().clipValue ((float) frequency);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 ((float) dragValue));
}

void EmberScreen::mouseUp (const juce::MouseEvent& e)
{
    if (dragItem == none)
        return;
    items[(size_t) dragItem]->endGesture();
    const auto wasHidden = ! pointerShown (*this, e.source);
    e.source.enableUnboundedMouseMovement (false, true);
    if (wasHidden && getPeer() != nullptr) // it reappears on what it let go of
    {
        auto source = e.source;
        source.setScreenPosition (localPointToGlobal (itemPosition (dragItem)));
    }
    // The axis stays as the drag left it, or the handle would jump away from the pointer that let
    // it go; it fits the curve again when a knob, a key or the host next changes the curve.
    dragItem = none;
    updateHover (e.position);
    repaintPlot();
}

void EmberScreen::mouseDoubleClick (const juce::MouseEvent& e)
{
    updateHover (e.position);
    if (hoverItem != none && ! e.mods.isPopupMenu())
        items[(size_t) hoverItem]->setValue (parameterOf (hoverItem).getDefaultValue());
}

void EmberScreen::keepDraggedHandleInView (const juce::MouseEvent& e)
{
    const auto topBefore = yMax;
    const auto before = geometry().yOf (dragValue);
    refresh(); // the model of the new value, and the axis that holds it
    if (yMax == topBefore)
        return;

    // The pointer moves with the handle, so a plain drag keeps it under the pointer and within the plot.
    const auto jump = geometry().yOf (dragValue) - before;
    if (movePointer (e, e.position.translated (0.0f, jump)))
        lastMouse.y += jump;
}

bool EmberScreen::movePointer (const juce::MouseEvent& e, juce::Point<float> to)
{
    if (movePointerTo != nullptr)
    {
        movePointerTo (to);
        return true;
    }
    if (getPeer() == nullptr || ! pointerShown (*this, e.source))
        return false;
    auto source = e.source;
    source.setScreenPosition (localPointToGlobal (to));
    return true;
}

double EmberScreen::setFromReverbTime (int item, double target)
{
    auto& parameter = parameterOf (item);
    const auto frequency = traitsOf (item).frequency;
    const auto timeAt = [&] (double normalised)
    {
        auto trial = snapshot;
        valueIn (trial, item) = parameter.convertFrom0to1 ((float) juce::jlimit (0.0, 1.0, normalised));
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

} // namespace ember
