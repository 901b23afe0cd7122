#include "atlas/gui/shell/AtlasEditor.h"

// Resizing: the host's window edge or the editor's corner. While the user drags, image caches keep
// their scale and the window paints in software; once the size has settled, the window is put back
// to the design's shape.
namespace atlas
{
namespace
{
constexpr int settleMs = 180, parentCheckMs = 250;
const juce::String softwareRenderer { "Software Renderer" };
} // namespace

bool AtlasEditor::isMouseButtonDown() const
{
    if (mouseButtonState)
        return mouseButtonState();
    // Live, not the state of the last event this window saw: a host's window edge is not ours.
    return juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown();
}

void AtlasEditor::Constrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                            const juce::Rectangle<int>& limits, bool stretchingTop, bool stretchingLeft,
                                            bool stretchingBottom, bool stretchingRight)
{
    if (isCornerDragged && isCornerDragged())
    {
        ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, stretchingTop, stretchingLeft,
                                                 stretchingBottom, stretchingRight);
        return;
    }
    // A host's resize keeps only the limits; the settle timer repairs the ratio afterwards.
    const auto ratio = getFixedAspectRatio();
    setFixedAspectRatio (0.0);
    ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, false, false, false, false);
    setFixedAspectRatio (ratio);
}

void AtlasEditor::resized()
{
    if (baseWidth <= 0 || baseHeight <= 0)
        return;
    const auto scale = juce::jmin ((float) getWidth() / (float) baseWidth, (float) getHeight() / (float) baseHeight);
    if (scale <= 0.0f)
        return;
    content.setTransform (juce::AffineTransform::scale (scale).translated (
        std::floor (((float) getWidth() - scale * (float) baseWidth) / 2.0f),
        std::floor (((float) getHeight() - scale * (float) baseHeight) / 2.0f)));
    storeScale (scale);

    if (stableScale <= 0.0f)
        return;
    if (! liveResizing)
        beginLiveResize();
    resizeSettle.startTimer (settleMs);
}

void AtlasEditor::beginLiveResize()
{
    liveResizing = true;
    auto* peer = getPeer();
    if (peer == nullptr)
        return;
    const auto software = peer->getAvailableRenderingEngines().indexOf (softwareRenderer);
    const auto current = peer->getCurrentRenderingEngine();
    if (software >= 0 && software != current)
    {
        savedRenderer = current;
        peer->setCurrentRenderingEngine (software);
    }
}

void AtlasEditor::endLiveResize()
{
    lastWidth = getWidth();
    lastHeight = getHeight();
    liveResizing = false;
    if (savedRenderer >= 0)
        if (auto* peer = getPeer())
            peer->setCurrentRenderingEngine (savedRenderer);
    savedRenderer = -1;
    content.repaint();
}

void AtlasEditor::settleResize()
{
    resizeSettle.stopTimer();
    if (isMouseButtonDown())
    {
        resizeSettle.startTimer (settleMs);
        return;
    }

    if (correctionPending)
    {
        correctionPending = false;
        if (auto* parent = getParentComponent())
            if (parent->getLocalBounds() != getBounds())
                setBounds (parent->getLocalBounds());
    }

    const auto width = getWidth(), height = getHeight();
    const auto designRatio = (double) baseWidth / (double) baseHeight;
    const bool offRatio = height > 0 && std::abs (((double) width / height) / designRatio - 1.0) >= 0.004;
    if (offRatio && (width != correctedWidth || height != correctedHeight))
    {
        correctedWidth = width;
        correctedHeight = height;
        const auto relW = lastWidth > 0 ? std::abs ((double) width / lastWidth - 1.0) : 1.0;
        const auto relH = lastHeight > 0 ? std::abs ((double) height / lastHeight - 1.0) : 0.0;
        const auto scale = relW >= relH ? (float) width / (float) baseWidth : (float) height / (float) baseHeight;
        correctionPending = true;
        setScaledSize (scale);
        return;
    }
    endLiveResize();
}

void AtlasEditor::parentSizeChanged() { parentCheck.startTimer (parentCheckMs); }

void AtlasEditor::checkParentSize()
{
    parentCheck.stopTimer();
    auto* parent = getParentComponent();
    if (parent == nullptr || liveResizing)
        return;
    const auto pw = parent->getWidth(), ph = parent->getHeight();
    if (std::abs (pw - getWidth()) <= 2 && std::abs (ph - getHeight()) <= 2)
        return;
    if (pw == lastParentWidth && ph == lastParentHeight)
        return;
    lastParentWidth = pw;
    lastParentHeight = ph;
    // A size that changes and comes back makes the host read the editor's size again.
    const auto width = getWidth(), height = getHeight();
    setSize (width, height + 1);
    setSize (width, height);
}
} // namespace atlas
