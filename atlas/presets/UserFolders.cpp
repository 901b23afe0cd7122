/*
 * Chooses between the system's folders and a separate tree under one root, reading the environment
 * again on each call.
 */
#include "UserFolders.h"

namespace atlas
{
UserFolders userFolders()
{
    const auto redirect = juce::SystemStats::getEnvironmentVariable (UserFolders::redirectVariable, {});
    // A relative path is ignored, like an unset variable, and the system's folders are used.
    if (redirect.isNotEmpty() && juce::File::isAbsolutePath (redirect))
    {
        const juce::File root (redirect);
        return { root.getChildFile ("Documents"), root.getChildFile ("Application Data"),
                 root.getChildFile ("Recycle Bin"), true };
    }
    return { juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
             juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory),
             {},
             false };
}
} // namespace atlas
