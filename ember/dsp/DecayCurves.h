#pragma once

namespace ember
{
/** The band factor that the "Low Decay" knob (0.25 to 4) applies to the decay time below
    the low crossover: log-log interpolation through measured points, steeper above 1. */
float lowDecayCurve (float lowDecay) noexcept;

/** The factor "High Decay" applies above the high crossover. */
float highDecayCurve (float highDecay) noexcept;
} // namespace ember
