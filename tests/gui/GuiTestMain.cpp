#include <juce_gui_basics/juce_gui_basics.h>

#if TUNDRA_X11_HOST
 #include "tools/editorshot/X11Host.h"
#endif

#include <gtest/gtest.h>

namespace
{
/** Brings up JUCE's GUI side once for the whole run; no window is ever shown. */
class GuiEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override { juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { juce.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
#if TUNDRA_X11_HOST
    tundra::x11::prepareHost(); // windows (the text prompts) can open on a bare X server too
#endif
    ::testing::AddGlobalTestEnvironment (new GuiEnvironment());
    return RUN_ALL_TESTS();
}
