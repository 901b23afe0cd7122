#pragma once

#include "CoreSettings.h"
#include "Styles.h"

namespace ember
{
/** The parameter values block control maps (plain values, style as its index). */
struct ReverbControls
{
    int style = 1;
    float size = 50.0f, decay = 2.2f, lowDecay = 1.2f, highDecay = 0.5f, modulation = 30.0f, diffusion = 75.0f;
    bool freeze = false;
    float predelay = 15.0f, early = 50.0f;
};

/** What block control hands the path around the core. */
struct SignalTargets
{
    float predelayMs = 0.0f;   // the late reverb's pre-delay, less the early reflections' head start
    float earlySpacing = 0.0f; // a factor on the early taps' times
    float earlyLevel = 0.0f;   // 0 to 1
};

/** The network size the "Size" knob asks for in a style, before the cap by the decay. */
float styleSizeScale (const StyleTraits& traits, float size) noexcept;

/** The largest network size any controls give (Ambient at full size): what the core's memory
    is prepared for. */
float largestCoreSize() noexcept;

/** The core's settings for a set of controls. The size is the one the controls ask for; the
    processor holds its previous size instead while frozen. */
CoreSettings mapCoreSettings (const ReverbControls& controls) noexcept;

/** The pre-delay and early reflections for a set of controls. Where a style has early
    reflections, the late reverb starts 4.3 tap-time units earlier, as far as the pre-delay allows. */
SignalTargets mapSignalTargets (const ReverbControls& controls) noexcept;
} // namespace ember
