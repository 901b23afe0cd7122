#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace atlas
{
/** What an editor window shares with the image caches inside it: while the user drags its size,
    caches keep the scale they had so they are not rebuilt at every step. The editor shell fills it. */
struct RenderScaleAnchor
{
    virtual ~RenderScaleAnchor() = default;
    bool liveResizing = false;
    float stableScale = 0.0f;
};

/** The pixel scale an image cache should render at: the context's scale limited to lo ... hi,
    frozen while the enclosing editor is being resized. */
float stableRenderScale (juce::Graphics& g, juce::Component& component, float lo, float hi);

/** The scale stableRenderScale will most likely give the component's first paint, before it is on
    a screen: its own transforms times the main display's scale, limited to lo ... hi. Caches
    rendered ahead of the first paint use it. */
float likelyRenderScale (const juce::Component& component, float lo, float hi);
} // namespace atlas
