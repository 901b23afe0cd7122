#pragma once

#include <juce_core/juce_core.h>

namespace tundra::testing
{
/** Whether the Windows build runs under Wine, where some of what a Windows desktop has is missing. */
inline bool runningUnderWine()
{
#if JUCE_WINDOWS
    return juce::WindowsRegistry::keyExists ("HKEY_CURRENT_USER\\Software\\Wine");
#else
    return false;
#endif
}
} // namespace tundra::testing
