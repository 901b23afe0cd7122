// Linked into every test program: before anything runs, the framework's user folders (documents,
// application data, recycle bin) are redirected into a fresh temporary folder, on every
// platform and for a bundle loaded into the process too, so no test reads or writes the real
// user's presets or settings. On Linux the home moves there as well, for what JUCE derives from it.
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace
{
struct IsolatedHome
{
    IsolatedHome()
    {
        std::random_device seed;
        const auto temp = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100 && home.empty(); ++attempt)
        {
            auto candidate = temp / ("tundra-test-home-" + std::to_string (seed()));
            std::error_code error;
            if (std::filesystem::create_directory (candidate, error))
                home = candidate.string();
        }
        if (home.empty())
            std::abort(); // never fall back to the real user's folders

#ifdef _WIN32
        _putenv_s ("ATLAS_USER_FOLDERS", home.c_str());
#else
        setenv ("ATLAS_USER_FOLDERS", home.c_str(), 1);
        setenv ("HOME", home.c_str(), 1);
        for (const auto* variable : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR" })
            unsetenv (variable);
#endif
    }

    ~IsolatedHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all (home, ignored);
    }

    std::string home;
};

const IsolatedHome isolatedHome;
} // namespace
