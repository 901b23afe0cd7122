#pragma once

#include <juce_core/juce_core.h>

namespace atlas
{
/** The per-user places the maker's plug-ins keep files in: the documents folder (presets), the
    application-data folder (settings) and the recycle bin. When the environment variable
    "ATLAS_USER_FOLDERS" names a folder, all three lie inside it instead, so test runs never
    read or change the real user's files, on any platform and inside a hosted bundle too. */
struct UserFolders
{
    static inline const char* redirectVariable = "ATLAS_USER_FOLDERS";

    juce::File documents, applicationData;
    juce::File recycleBin; ///< only when redirected; otherwise the system's recycle bin
    bool redirected = false;
};

UserFolders userFolders();
} // namespace atlas
