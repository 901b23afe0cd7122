#include "atlas/gui/Knob.h"
#include "atlas/gui/ToggleChip.h"
#include "atlas/gui/onyx/OutputStrip.h"
#include "atlas/processor/LevelMeterSource.h"
#include "ember/plugin/EmberProcessor.h"
#include "tools/common/MouseEvents.h"
#include "tests/support/ParameterAccess.h"
#include "tests/support/Wine.h"
#include "tools/hosting/BundleHost.h"

#include <gtest/gtest.h>

#include <thread>

namespace juce
{
// JUCE's own step of the message loop; the tests deliver posted messages with it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using tundra::hosting::dispatchMessagesUntil;

void deliverPostedMessages()
{
    for (int i = 0; i < 200 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {}
}

/** A knob, a chip and a meter in a window of their own, so that the window's display frames
    drive them as they drive an open editor. */
class DisplayFramesTest : public ::testing::Test
{
protected:
    DisplayFramesTest()
    {
        window.setSize (400, 500);
        knob.setBounds (0, 0, 90, 110);
        chip.setBounds (100, 0, 90, 30);
        strip.setBounds (200, 0, 96, 400);
        for (auto* c : std::initializer_list<juce::Component*> { &knob, &chip, &strip })
            window.addAndMakeVisible (c);
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
    }
    ~DisplayFramesTest() override { window.removeFromDesktop(); }

    void SetUp() override
    {
        // Wine's DXGI has no vertical blank (WaitForVBlank is a stub), so no JUCE window there
        // gets display frames at all.
        if (tundra::testing::runningUnderWine())
            GTEST_SKIP() << "Wine gives windows no display frames";
    }

    /** One block of both channels peaking at gain, added as the audio thread adds it. */
    void play (float gain)
    {
        std::thread audio (
            [this, gain]
            {
                juce::AudioBuffer<float> block (2, 256);
                block.clear();
                block.setSample (0, 100, gain);
                block.setSample (1, 100, gain);
                source.add (block);
            });
        audio.join();
    }

    ember::EmberProcessor processor;
    atlas::LevelMeterSource source;
    juce::Component window;
    atlas::Knob knob { *processor.getValueTreeState().getParameter ("mix"), nullptr, "Mix",
                       atlas::Knob::Style::unipolar };
    atlas::ToggleChip chip { "Freeze", processor.getValueTreeState().getParameter ("freeze"), nullptr };
    atlas::onyx::OutputStrip strip { source, std::vector<juce::Component*>(), "Peak" };
};

TEST_F (DisplayFramesTest, ControlsAtRestTakeNoFramesAndEveryAnimationTakesThemUntilItArrives)
{
    ASSERT_TRUE (dispatchMessagesUntil ([this] { return ! knob.isAnimating() && ! chip.isAnimating(); }))
        << "controls that have nowhere to go let the window's frames go";

    knob.mouseEnter (tundra::mouseEventAt (knob, { 40.0f, 50.0f }));
    EXPECT_TRUE (knob.isAnimating());
    // The window stopped its frames while nothing moved: only a restarted clock gets the hover there.
    EXPECT_TRUE (dispatchMessagesUntil ([this] { return knob.hoverAnim.current == 1.0f && ! knob.isAnimating(); }));

    // Automation, from another thread: the dial glides to the new value and rests again.
    std::thread audio ([this] { tundra::test::setPlainValue (processor.getValueTreeState(), "mix", 20.0f); });
    audio.join();
    EXPECT_TRUE (dispatchMessagesUntil (
        [this]
        { return knob.displayAnim.current == knob.value && knob.displayAnim.current < 0.5f && ! knob.isAnimating(); }));

    chip.setOn (true);
    EXPECT_TRUE (chip.isAnimating());
    EXPECT_TRUE (dispatchMessagesUntil ([this] { return ! chip.isAnimating(); }));
}

TEST_F (DisplayFramesTest, AMeterThatHasFallenSleepsUntilSoundComes)
{
    play (0.003f); // -50 dB: gone below the bars within a second, the hold marker soon after
    ASSERT_TRUE (dispatchMessagesUntil ([this] { return strip.getChannel (0).level > -60.0f; }));
    ASSERT_TRUE (dispatchMessagesUntil ([this] { return ! strip.isAwake(); }, 20000)) << "the meter never came to rest";
    EXPECT_FALSE (strip.isMoving());

    play (0.0f); // digital silence shows nowhere: nothing to wake for
    deliverPostedMessages();
    EXPECT_FALSE (strip.isAwake());

    play (0.5f);
    EXPECT_TRUE (dispatchMessagesUntil ([this] { return strip.isAwake() && strip.getChannel (0).level > -7.0f; }))
        << "sound after silence wakes the meter";
}
} // namespace
