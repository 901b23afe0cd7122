// What the editor's costliest drawings take: a panel rendered from scratch (only when its size,
// scale, finish or variant change) against drawing it from its cache on an ordinary repaint.

#include "atlas/gui/Palette.h"
#include "atlas/gui/onyx/Elements.h"
#include "atlas/gui/onyx/Panel.h"

#include <benchmark/benchmark.h>

namespace
{
// Draws the panel anew on every pass, with no PanelCache involved; the range argument is the
// scale, so the two runs render at 2 and 4. DoNotOptimize keeps the unused result from being
// dropped.
void PanelRender (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto scale = (float) state.range (0);
    for (auto _ : state)
        benchmark::DoNotOptimize (atlas::onyx::renderPanel ({ 0, 0, 480, 260 }, scale, atlas::onyx::Finish::purple, 1));
}
BENCHMARK (PanelRender)->Arg (2)->Arg (4)->Unit (benchmark::kMillisecond);

// The cache outlives the loop and its inputs never change, so only the first pass meets an empty
// cache; that pass is timed too and averages out over the iterations.
void PanelFromCache (benchmark::State& state)
{
    // Declared first so that JUCE is shut down last, after the component, cache and image.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::Component owner;
    atlas::onyx::PanelCache cache;
    // Large enough that nothing is clipped: at scale 2 the panel ends at x = (20 + 480) * 2 = 1000
    // and y = (20 + 260) * 2 = 560.
    juce::Image target (juce::Image::ARGB, 1100, 700, true);
    juce::Graphics g (target);
    g.addTransform (juce::AffineTransform::scale (2.0f));
    for (auto _ : state)
        cache.drawPanel (g, owner, { 20, 20, 480, 260 }, atlas::onyx::Finish::purple, 1);
}
BENCHMARK (PanelFromCache)->Unit (benchmark::kMicrosecond);

void GlassBoxWithValue (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    atlas::applySkin (atlas::Skin::onyx, {});
    juce::Image target (juce::Image::ARGB, 200, 100, true);
    juce::Graphics g (target);
    g.addTransform (juce::AffineTransform::scale (2.0f));
    for (auto _ : state)
    {
        atlas::onyx::drawGlassBox (g, { 10.0f, 10.0f, 58.0f, 19.0f }, atlas::onyx::Finish::purple);
        atlas::onyx::drawValueAndUnit (g, { 10.0f, 10.0f, 58.0f, 19.0f }, "2.40", 13.0f, "s", 1.0f, false,
                                       juce::Colours::white);
    }
}
BENCHMARK (GlassBoxWithValue)->Unit (benchmark::kMicrosecond);
} // namespace

namespace
{
// 960 by 520 is PanelRender's 480 by 260 at scale 2, so compare this with its Arg (2) run.
void PanelFaceTexture (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    for (auto _ : state)
        benchmark::DoNotOptimize (atlas::onyx::renderFaceTexture (960, 520, 2.0f, atlas::onyx::Finish::purple, 1));
}
BENCHMARK (PanelFaceTexture)->Unit (benchmark::kMillisecond);
} // namespace
