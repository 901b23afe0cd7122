#pragma once

#include <juce_core/juce_core.h>

namespace atlas
{
/** The plug-in's version, recorded as "savedBy" in saved states and preset files. */
inline juce::String versionString() { return JucePlugin_VersionString; }
} // namespace atlas
