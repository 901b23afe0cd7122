/*
 * Turns the knob values into settings for the reverb core and, separately, for the pre-delay and
 * early reflections around it. Both mappings look up the style's traits and share one exponential
 * size curve, but only the core's size is capped by the decay.
 */
#include "SettingsMapping.h"

#include "DecayCurves.h"

#include <algorithm>
#include <cmath>

namespace ember
{
float styleSizeScale (const StyleTraits& traits, float size) noexcept
{
    // Size 50 in Hall gives about 0.78, size 100 about 1.75.
    return std::pow (10.0f, 0.7f * size / 100.0f) * 0.35f * traits.sizeFactor;
}

float largestCoreSize() noexcept { return styleSizeScale (styleTraits ((int) Style::ambient), 100.0f); }

CoreSettings mapCoreSettings (const ReverbControls& controls) noexcept
{
    const auto traits = styleTraits (controls.style);

    CoreSettings record;
    // Ten times the decay in seconds at most: very short decays get a smaller network.
    record.size = std::min (controls.decay * 10.0f, styleSizeScale (traits, controls.size));
    record.decay = controls.decay;
    record.lowDecayFactor = lowDecayCurve (controls.lowDecay);
    record.highDecayFactor = highDecayCurve (controls.highDecay);
    record.lowCrossover = 250.0f;
    record.highCrossover = 4000.0f;
    auto depth = std::clamp (controls.modulation / 100.0f * traits.modulationFactor, 0.0f, 1.0f);
    // Depths under 0.25 are squeezed into 1/6 to 0.25; both pieces give 0.25 at the join, so the
    // depth never jumps.
    if (1.2f * depth < 0.3f)
        depth = (1.2f * depth / 3.0f + 0.2f) / 1.2f; // never below 1/6
    record.modulationDepth = depth;
    record.diffusion = std::clamp (controls.diffusion / 100.0f, 0.0f, 1.0f) * 0.9f + 0.1f;
    record.freeze = controls.freeze;
    return record;
}

SignalTargets mapSignalTargets (const ReverbControls& controls) noexcept
{
    const auto traits = styleTraits (controls.style);
    const auto sizeScale = styleSizeScale (traits, controls.size);
    SignalTargets targets;
    targets.earlySpacing = traits.earlySpacing * sizeScale;
    // Hall at size 50: 0.78 * 4.3 is about 3.4 ms, leaving 11.6 of a 15 ms pre-delay.
    const auto headStartMs = traits.earlyLevel > 0.0f ? targets.earlySpacing * 4.3f : 0.0f;
    targets.predelayMs = std::max (0.0f, controls.predelay - headStartMs);
    targets.earlyLevel = controls.early / 100.0f * traits.earlyLevel;
    return targets;
}
} // namespace ember
