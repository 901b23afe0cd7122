/*
 * Chooses the pixel scale for cached images, either while painting, with the nearest
 * RenderScaleAnchor above the component as shared memory, or as an estimate beforehand.
 */
#include "atlas/gui/RenderScale.h"

namespace atlas
{
float stableRenderScale (juce::Graphics& g, juce::Component& component, float lo, float hi)
{
    auto scale = juce::jlimit (lo, hi, g.getInternalContext().getPhysicalPixelScaleFactor());
    for (auto* c = component.getParentComponent(); c != nullptr; c = c->getParentComponent())
    {
        if (auto* anchor = dynamic_cast<RenderScaleAnchor*> (c))
        {
            // Zero means no scale is recorded yet, so even a paint during a drag records one
            // first.
            if (! anchor->liveResizing || anchor->stableScale <= 0.0f)
                anchor->stableScale = scale;
            else
                scale = anchor->stableScale;
            break;
        }
    }
    // A frozen scale may come from a cache with other limits: 3 recorded there becomes 2 here when
    // hi is 2.
    return juce::jlimit (lo, hi, scale);
}

float likelyRenderScale (const juce::Component& component, float lo, float hi)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto likely = juce::Component::getApproximateScaleFactorForComponent (&component)
                        * (display != nullptr ? (float) display->scale : 1.0f);
    return juce::jlimit (lo, hi, likely);
}
} // namespace atlas
