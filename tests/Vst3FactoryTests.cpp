// Reads the built bundle's VST3 factory directly through the SDK interfaces, without JUCE,
// as an independent host would: module entry, factory and class information.
#include "pluginterfaces/base/ipluginbase.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

namespace
{
using GetFactory = Steinberg::IPluginFactory* (*) ();
using ModuleEntry = bool (*) (void*);
using ModuleExit = bool (*) ();

class Vst3Factory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string binary = std::string (TUNDRA_VST3_BUNDLE) + "/Contents/x86_64-linux/Tundra Reverb.so";
        module = dlopen (binary.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (module, nullptr) << dlerror();
        auto entry = reinterpret_cast<ModuleEntry> (dlsym (module, "ModuleEntry"));
        ASSERT_NE (entry, nullptr);
        ASSERT_TRUE (entry (module));
        auto getFactory = reinterpret_cast<GetFactory> (dlsym (module, "GetPluginFactory"));
        ASSERT_NE (getFactory, nullptr);
        factory = getFactory();
        ASSERT_NE (factory, nullptr);
    }

    void TearDown() override
    {
        if (factory != nullptr)
            factory->release();
        if (module != nullptr)
        {
            if (auto exit = reinterpret_cast<ModuleExit> (dlsym (module, "ModuleExit")))
                exit();
            dlclose (module);
        }
    }

    void* module = nullptr;
    Steinberg::IPluginFactory* factory = nullptr;
};

TEST_F (Vst3Factory, ReportsVendorAndOneAudioEffectClassWithItsIdentity)
{
    Steinberg::PFactoryInfo info {};
    ASSERT_EQ (factory->getFactoryInfo (&info), Steinberg::kResultOk);
    EXPECT_STREQ (info.vendor, "Corvane");

    Steinberg::IPluginFactory2* factory2 = nullptr;
    ASSERT_EQ (factory->queryInterface (Steinberg::IPluginFactory2::iid, reinterpret_cast<void**> (&factory2)), Steinberg::kResultOk);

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
    EXPECT_EQ (effects, 1);
    factory2->release();
}
} // namespace
