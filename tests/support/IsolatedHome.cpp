// Linked into every test program: before anything runs, the user's home (and with it the
// documents and settings folders JUCE derives from it) points at a fresh temporary folder, so
// no test reads or writes the real user's presets or settings.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
struct IsolatedHome
{
    IsolatedHome()
    {
#ifndef _WIN32
        auto pattern = (std::filesystem::temp_directory_path() / "tundra-test-home-XXXXXX").string();
        if (mkdtemp (pattern.data()) == nullptr)
            return;
        home = pattern;
        setenv ("HOME", home.c_str(), 1);
        for (const auto* variable : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR" })
            unsetenv (variable);
#endif
    }

    ~IsolatedHome()
    {
        std::error_code ignored;
        if (! home.empty())
            std::filesystem::remove_all (home, ignored);
    }

    std::string home;
};

const IsolatedHome isolatedHome;
} // namespace
