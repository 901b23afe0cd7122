/*
 * Keeps the interface scale as a property of the state tree; a missing, non-finite, zero or
 * negative value reads as 1, and 5 is limited to 3.
 */
#include "atlas/gui/shell/InterfaceScale.h"

#include <cmath>

namespace atlas
{
namespace
{
const juce::Identifier uiScaleProperty { "uiScale" };
}

float storedInterfaceScale (const juce::ValueTree& state)
{
    const auto scale = (double) state.getProperty (uiScaleProperty, 1.0);
    if (! std::isfinite (scale) || scale <= 0.0)
        return 1.0f;
    return juce::jlimit (minimumInterfaceScale, maximumInterfaceScale, (float) scale);
}

void storeInterfaceScale (juce::ValueTree& state, float scale) { state.setProperty (uiScaleProperty, scale, nullptr); }
} // namespace atlas
