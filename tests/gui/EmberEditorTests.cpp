/*
 * Checks the finished plugin editor, created through its processor as a host would: the exact
 * layout at the design size, which controls are enabled, the help text and the saved finish. Tests
 * set parameters in the processor's state and then look at the plates, the screen or the footer
 * chips. Most enablement checks call updateEnablement() directly, while the automation test
 * changes values from another thread and runs the message loop, to show that the update also comes
 * unasked.
 */
#include "atlas/gui/onyx/Finish.h"
#include "ember/plugin/EmberProcessor.h"
#include "ember/plugin/ParameterLayout.h"
#include "ember/gui/EmberEditor.h"
#include "tests/support/MenuItems.h"
#include "tests/support/ParameterAccess.h"
#include "tools/hosting/BundleHost.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using tundra::test::plainValue;
using tundra::test::setPlainValue;

class EmberEditorTest : public ::testing::Test
{
protected:
    // The processor is declared first, so it exists by the time the editor is asked for. The cast
    // gives null if the processor hands out another type, which the first test asserts against.
    EmberEditorTest() : editor (dynamic_cast<ember::EmberEditor*> (processor.createEditorIfNeeded())) {}
    ~EmberEditorTest() override
    {
        // The processor remembers the editor it created, so it has to be told before the editor is
        // destroyed, or it would keep a dangling pointer.
        processor.editorBeingDeleted (editor.get());
        editor.reset();
        atlas::AtlasEditor::forcedSkin().reset();
    }

    juce::AudioProcessorValueTreeState& state() { return processor.getValueTreeState(); }
    ember::EmberPlates& plates() { return editor->getPlates(); }

    ember::EmberProcessor processor;
    std::unique_ptr<ember::EmberEditor> editor;
};

TEST_F (EmberEditorTest, OpensInTheOnyxSkinAtTheDesignSize)
{
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (atlas::palette().skin, atlas::Skin::onyx);
    EXPECT_EQ (editor->getWidth(), 820);
    EXPECT_EQ (editor->getHeight(), 620);
}

TEST_F (EmberEditorTest, LaysTheControlsOutAsDesigned)
{
    EXPECT_EQ (editor->getOutputStrip().getBounds(), juce::Rectangle<int> (738, 62, 76, 516));
    // The body is what header and footer leave: 620 - 52 - 32 = 536. The plate areas below are in
    // the plates' own coordinates, so 212 there is 264 in the editor.
    EXPECT_EQ (plates().getBounds(), juce::Rectangle<int> (0, 52, 732, 536));
    EXPECT_EQ (plates().plateAreas[0], juce::Rectangle<int> (22, 212, 696, 150));
    EXPECT_EQ (plates().plateAreas[1], juce::Rectangle<int> (22, 376, 696, 150));
    EXPECT_EQ (editor->getScreen().getBounds(), plates().getBounds());
    EXPECT_EQ (editor->getScreen().getPlotArea(), juce::Rectangle<int> (22, 10, 696, 188));
    EXPECT_EQ (plates().getStyleDropdown().getBounds(), juce::Rectangle<int> (36, 250, 104, 30));
    EXPECT_EQ (plates().getFreezeKey().getBounds(), juce::Rectangle<int> (72, 318, 31, 31));

    // Each row is evenly spaced and then rounded to whole pixels: steps of 92.8 from 162 give
    // 254.8, so 255, and steps of 97.67 from 37 give 134.67, so 135.
    const int topX[] { 162, 255, 348, 440, 533, 626 };
    const int bottomX[] { 37, 135, 232, 330, 428, 525, 623 };
    for (int i = 0; i < ember::EmberPlates::knobCount; ++i)
    {
        const bool onTop = i < ember::EmberPlates::topKnobCount;
        const auto expected = juce::Rectangle<int> (onTop ? topX[i] : bottomX[i - ember::EmberPlates::topKnobCount],
                                                    onTop ? 230 : 394, 80, 118);
        EXPECT_EQ (plates().getKnob (i).getBounds(), expected) << "knob " << i;
    }
}

TEST_F (EmberEditorTest, ThePlatesLetTheMouseThroughOutsideThem)
{
    struct Case
    {
        juce::Point<int> at;
        bool taken;
    };
    // The plates cover the same bounds as the screen, so a point they refuse is left to the
    // screen. Refused here are the plot, the gap below it at y 205, the margin left of x 22 and
    // the gap between the plates, y 362 to 376.
    const Case cases[] { { { 100, 100 }, false }, { { 100, 205 }, false }, { { 10, 300 }, false },
                         { { 100, 300 }, true },  { { 400, 450 }, true },  { { 400, 369 }, false } };
    for (const auto& c : cases)
        EXPECT_EQ (plates().hitTest (c.at.x, c.at.y), c.taken) << c.at.toString();
}

TEST_F (EmberEditorTest, EnablementFollowsStyleFreezeAndDucking)
{
    auto& early = *plates().findKnob (ember::ids::early);
    setPlainValue (state(), ember::ids::style, 2.0f); // Plate
    // Called by hand because this test runs no message loop between setting a value and looking at
    // the control.
    plates().updateEnablement();
    EXPECT_FALSE (early.isEnabled());
    setPlainValue (state(), ember::ids::style, 1.0f);
    plates().updateEnablement();
    EXPECT_TRUE (early.isEnabled());

    EXPECT_FALSE (editor->getExtScChip().isEnabled());
    setPlainValue (state(), ember::ids::ducking, 20.0f);
    plates().updateEnablement(); // one tick
    EXPECT_TRUE (editor->getExtScChip().isEnabled());
    setPlainValue (state(), ember::ids::ducking, 0.0f);
    plates().updateEnablement();
    EXPECT_FALSE (editor->getExtScChip().isEnabled());

    plates().getFreezeKey().onPress();
    EXPECT_EQ (plainValue (state(), ember::ids::freeze), 1.0f);
    plates().updateEnablement();
    // Freeze takes the three decay knobs out of use but leaves size alone, so the check after the
    // loop guards against disabling too much.
    for (const auto& id : { ember::ids::decay, ember::ids::lowDecay, ember::ids::highDecay })
        EXPECT_FALSE (plates().findKnob (id)->isEnabled()) << id;
    EXPECT_TRUE (plates().findKnob (ember::ids::size)->isEnabled());
    plates().getFreezeKey().onPress();
    EXPECT_EQ (plainValue (state(), ember::ids::freeze), 0.0f);
}

// Nothing polls the parameters any more: a change on another thread, as automation makes on the
// audio thread, has to reach the plates through the message loop alone.
TEST_F (EmberEditorTest, EnablementFollowsAutomationWithoutBeingAsked)
{
    using tundra::hosting::dispatchMessagesUntil;
    auto& early = *plates().findKnob (ember::ids::early);
    const auto automate = [this] (const juce::String& id, float value)
    {
        // The join makes sure the value is set before the message loop runs, and keeps the
        // captured references alive for as long as the thread uses them.
        std::thread audio ([&] { setPlainValue (state(), id, value); });
        audio.join();
    };
    automate (ember::ids::style, 2.0f); // Plate
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return ! early.isEnabled(); }));
    automate (ember::ids::ducking, 20.0f);
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return editor->getExtScChip().isEnabled(); }));
    automate (ember::ids::style, 1.0f);
    automate (ember::ids::ducking, 0.0f);
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return early.isEnabled() && ! editor->getExtScChip().isEnabled(); }))
        << "the last of changes close together counts";
}

TEST_F (EmberEditorTest, TheFooterReadsExtScEqualPowerMatchDeltaBypass)
{
    const juce::Component* chips[] { &editor->getExtScChip(), &editor->getEqualPowerChip(), &editor->getMatchChip(),
                                     &editor->getDeltaChip(), &editor->getBypassChip() };
    // A strict comparison of neighbours proves the order and also that no two chips touch. Five
    // chips give four pairs, hence the i + 1 in the condition.
    for (size_t i = 0; i + 1 < std::size (chips); ++i)
        EXPECT_LT (chips[i]->getRight(), chips[i + 1]->getX()) << i;
}

TEST_F (EmberEditorTest, TheHelpLineShowsTheGeneralStyleTextUntilTheStyleChanges)
{
    auto& dropdown = plates().getStyleDropdown();
    EXPECT_TRUE (atlas::helpOf (dropdown).startsWith ("Style: Room small")) << atlas::helpOf (dropdown);
    setPlainValue (state(), ember::ids::style, 4.0f);
    EXPECT_EQ (atlas::helpOf (dropdown), "Style Ambient: huge, slowly moving");
}

TEST_F (EmberEditorTest, TheBlackFinishSurvivesASessionSaveAndLoad)
{
    juce::PopupMenu menu;
    editor->getHeader().onSettingsMenu (menu);
    const auto chooseBlack = tundra::test::menuAction (menu, "Black");
    // Calling an empty function would throw, so a missing menu entry has to stop the test here.
    ASSERT_TRUE (chooseBlack != nullptr);
    chooseBlack();
    EXPECT_EQ (atlas::onyx::finishOf (state().state), atlas::onyx::Finish::black);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    // A second processor starts without the choice, so the black finish can only come from the
    // saved bytes.
    ember::EmberProcessor reopened;
    reopened.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (atlas::onyx::finishOf (reopened.getValueTreeState().state), atlas::onyx::Finish::black);
}
} // namespace
