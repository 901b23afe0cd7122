#pragma once

#include "atlas/gui/onyx/Finish.h"

#include <future>

namespace atlas::onyx
{
/** The machined panel (chamfered body, lit bevels, textured face, screws) rendered at `scale`
    pixels per panel pixel, with 32 pixels of room for its shadows on every side. */
juce::Image renderPanel (juce::Rectangle<int> size, float scale, Finish finish, int variant);

/** The panel face's procedural texture: the same picture for the same variant, every time. */
juce::Image renderFaceTexture (int width, int height, float scale, Finish finish, int variant);

/** One component's rendered panel, redrawn only when its size, scale, finish or variant change. */
class PanelCache
{
public:
    PanelCache() = default;
    /** Waits for a panel it asked to be rendered ahead: no render outlives the editor that asked
        for it, so none is still drawing when the plug-in is unloaded. */
    ~PanelCache();

    /** Draws the panel filling the area, rendering it first when needed. */
    void drawPanel (juce::Graphics& g, juce::Component& component, juce::Rectangle<int> area, Finish finish,
                    int variant);

    /** Starts rendering the panel for the area on a thread of its own, at the scale a paint on the
        component's display will most likely ask for, so the first paint finds it ready or under way
        while the message thread builds and paints everything else. */
    void prefetch (juce::Component& component, juce::Rectangle<int> area, Finish finish, int variant);

    float getScale() const noexcept { return scale; }
    int getRenderCount() const noexcept { return renders; }

private:
    juce::Image image;
    /** The rendered panel resampled once to the screen's pixel scale, so a repaint is a plain copy. */
    juce::Image shown;
    float shownScale = 0.0f;
    int shownRender = -1;
    juce::Rectangle<int> size;
    float scale = 0.0f;
    Finish finish = Finish::purple;
    int variant = 0;
    int renders = 0;
    std::shared_future<juce::Image> prefetched;

    JUCE_DECLARE_NON_COPYABLE (PanelCache)
};
} // namespace atlas::onyx
