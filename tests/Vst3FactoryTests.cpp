// Reads the built bundle's VST3 factory directly through the SDK interfaces, without JUCE,
// as an independent host would: module entry, factory and class information.
#include "pluginterfaces/base/ipluginbase.h"

#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
 #include <windows.h>
#else
 #include <dlfcn.h>
#endif

namespace
{
using GetFactory = Steinberg::IPluginFactory* (*) ();

/** The module's binary inside the bundle, opened with the platform's entry and exit calls. */
class Module
{
public:
    // A failed load is recorded, not thrown: handle stays null, error holds the reason and entered
    // stays false, for the fixture to assert on.
    Module()
    {
        std::string bundle (TUNDRA_VST3_BUNDLE);
#ifdef _WIN32
        bundle += "/Contents/x86_64-win/Tundra Reverb.vst3";
        // The part added above has forward slashes, and the bundle's own path may too, so the
        // whole path is converted.
        for (auto& ch : bundle)
            if (ch == '/')
                ch = '\\';
        handle = LoadLibraryA (bundle.c_str());
        // Read straight after the load, before another system call can replace the last error.
        error = handle == nullptr ? "LoadLibrary failed: " + std::to_string (GetLastError()) : "";
        if (auto entry = reinterpret_cast<bool (*)()> (symbol ("InitDll")))
            entered = entry();
#else
        bundle += "/Contents/x86_64-linux/Tundra Reverb.so";
        handle = dlopen (bundle.c_str(), RTLD_NOW | RTLD_LOCAL);
        error = handle == nullptr ? std::string (dlerror()) : "";
        // This entry takes the handle from dlopen, whereas InitDll takes nothing.
        if (auto entry = reinterpret_cast<bool (*) (void*)> (symbol ("ModuleEntry")))
            entered = entry (handle);
#endif
    }

    // The exit function lives in the module, so it has to run before the unload.
    ~Module()
    {
        if (handle == nullptr)
            return;
#ifdef _WIN32
        if (auto exit = reinterpret_cast<bool (*)()> (symbol ("ExitDll")))
            exit();
        FreeLibrary (static_cast<HMODULE> (handle));
#else
        if (auto exit = reinterpret_cast<bool (*)()> (symbol ("ModuleExit")))
            exit();
        dlclose (handle);
#endif
    }

    void* symbol (const char* name) const
    {
        // Without this check a failed dlopen would send dlsym a null handle, which glibc takes as
        // a search of the program's own symbols.
        if (handle == nullptr)
            return nullptr;
#ifdef _WIN32
        return reinterpret_cast<void*> (GetProcAddress (static_cast<HMODULE> (handle), name));
#else
        return dlsym (handle, name);
#endif
    }

    void* handle = nullptr;
    bool entered = false;
    std::string error;
};

class Vst3Factory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (module.handle, nullptr) << module.error;
        ASSERT_TRUE (module.entered);
        auto getFactory = reinterpret_cast<GetFactory> (module.symbol ("GetPluginFactory"));
        ASSERT_NE (getFactory, nullptr);
        factory = getFactory();
        ASSERT_NE (factory, nullptr);
    }

    // Runs even when an assertion in SetUp failed, so factory can still be null. The release comes
    // while the module is loaded, as the fixture's members are destroyed only after this.
    void TearDown() override
    {
        if (factory != nullptr)
            factory->release();
    }

    Module module;
    Steinberg::IPluginFactory* factory = nullptr;
};

TEST_F (Vst3Factory, ReportsVendorAndOneAudioEffectClassWithItsIdentity)
{
    Steinberg::PFactoryInfo info {};
    ASSERT_EQ (factory->getFactoryInfo (&info), Steinberg::kResultOk);
    EXPECT_STREQ (info.vendor, "Corvane");

    Steinberg::IPluginFactory2* factory2 = nullptr;
    // A successful query hands over a reference of its own, which the release at the end gives
    // back.
    ASSERT_EQ (factory->queryInterface (Steinberg::IPluginFactory2::iid, reinterpret_cast<void**> (&factory2)),
               Steinberg::kResultOk);

    int effects = 0;
    for (Steinberg::int32 i = 0; i < factory2->countClasses(); ++i)
    {
        Steinberg::PClassInfo2 c {};
        ASSERT_EQ (factory2->getClassInfo2 (i, &c), Steinberg::kResultOk);
        if (std::string (c.category) != "Audio Module Class")
            continue;
        ++effects;
        EXPECT_STREQ (c.name, "Tundra Reverb");
        EXPECT_STREQ (c.vendor, "Corvane");
        EXPECT_STREQ (c.version, "1.0.12");
        EXPECT_STREQ (c.subCategories, "Fx|Fx|Reverb");
        EXPECT_STREQ (c.sdkVersion, "VST 3.8.0");
    }
    // With no matching class the checks in the loop would never run, so the count has to be
    // compared as well.
    EXPECT_EQ (effects, 1);
    factory2->release();
}
} // namespace
