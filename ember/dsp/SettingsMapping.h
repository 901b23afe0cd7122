#pragma once

#include "CoreSettings.h"
#include "Styles.h"

namespace ember
{
/** The parameter values the reverb core's settings follow (plain values, style as its index). */
struct ReverbControls
{
    int style = 1;
    float size = 50.0f, decay = 2.2f, lowDecay = 1.2f, highDecay = 0.5f, modulation = 30.0f, diffusion = 75.0f;
    bool freeze = false;
};

/** The network size the "Size" knob asks for in a style, before the cap by the decay. */
float styleSizeScale (const StyleTraits& traits, float size) noexcept;

/** The core's settings for a set of controls. The size is the one the controls ask for; the
    processor holds its previous size instead while frozen. */
CoreSettings mapCoreSettings (const ReverbControls& controls) noexcept;
} // namespace ember
