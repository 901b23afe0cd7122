/*
 * Checks A/B comparison and undo on a whole processor, driving its parameters as an editor would.
 * The fixture listens to the ABCompare object and counts its change messages, while drag wraps
 * value changes in a gesture, which is what the undo tests rely on to group them. Each test gets
 * its own processor, so it starts from the default values, such as 2.2 for decay, 50 for size and
 * 100 for width.
 */
#include "ember/plugin/EmberProcessor.h"

#include <gtest/gtest.h>

namespace
{
class ABAndUndo : public ::testing::Test, private juce::ChangeListener
{
protected:
    void SetUp() override
    {
        juce::MessageManager::getInstance(); // this thread is the message thread
        ab().addChangeListener (this);
    }
    // Runs while the processor member is still alive, so the listener leaves before the
    // broadcaster is destroyed.
    void TearDown() override { ab().removeChangeListener (this); }

    atlas::ABCompare& ab() { return processor.getABCompare(); }
    // The id must exist, since getParameter returns null for an unknown one and the result is
    // dereferenced.
    juce::RangedAudioParameter& param (const char* id) { return *processor.getValueTreeState().getParameter (id); }
    float plain (const char* id) { return param (id).convertFrom0to1 (param (id).getValue()); }

    /** A knob drag: one gesture through several values. */
    void drag (const char* id, std::initializer_list<float> values)
    {
        param (id).beginChangeGesture();
        for (const auto v : values)
            param (id).setValueNotifyingHost (param (id).convertTo0to1 (v));
        param (id).endChangeGesture();
    }

    // Change messages are normally delivered later by the message loop; this delivers them at
    // once, then returns the count since the last call and sets it to zero. Several changes made
    // before a delivery can arrive as one callback.
    int messages()
    {
        ab().dispatchPendingMessages();
        return std::exchange (received, 0);
    }

    ember::EmberProcessor processor;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++received; }
    int received = 0;
};

TEST_F (ABAndUndo, FirstSwitchCopiesThenSwitchingBackAndForthRestores)
{
    drag ("decay", { 3.0f, 4.0f });
    ab().switchTo (1);
    EXPECT_EQ (ab().getActive(), 1);
    EXPECT_NEAR (plain ("decay"), 4.0f, 1.0e-4f) << "the first visit to B changes nothing";
    EXPECT_EQ (messages(), 1);

    drag ("decay", { 8.0f });
    ab().switchTo (0);
    EXPECT_NEAR (plain ("decay"), 4.0f, 1.0e-4f);
    ab().switchTo (1);
    EXPECT_NEAR (plain ("decay"), 8.0f, 1.0e-4f);

    // Throws away the messages of the two switches above, so that the next count covers only the
    // repeated switch.
    messages();
    ab().switchTo (1);
    EXPECT_EQ (messages(), 0) << "the showing slot's button does nothing";
}

TEST_F (ABAndUndo, CopyThenSwitchChangesNothingAndBypassNeverMoves)
{
    drag ("size", { 80.0f });
    // B now holds size 80 as well, so the switch below has nothing to change. Bypass is tried on
    // in one direction and off in the other, to show that neither slot carries it.
    ab().copyToOther();
    EXPECT_EQ (messages(), 1);
    drag ("bypass", { 1.0f });
    ab().switchTo (1);
    EXPECT_NEAR (plain ("size"), 80.0f, 1.0e-4f);
    EXPECT_EQ (plain ("bypass"), 1.0f);
    drag ("bypass", { 0.0f });
    ab().switchTo (0);
    EXPECT_EQ (plain ("bypass"), 0.0f);
}

TEST_F (ABAndUndo, SavedSlotsRestoreTheShowingAndTheHiddenOne)
{
    drag ("decay", { 3.0f });
    ab().switchTo (1);
    drag ("decay", { 6.0f });
    const auto saved = ab().save();
    EXPECT_EQ ((int) saved["active"], 1);
    // Only the hidden slot is stored as a child; here that is A with its decay of 3, saved as a
    // plain value and not normalised.
    ASSERT_EQ (saved.getNumChildren(), 1);
    EXPECT_NEAR ((double) saved.getChild (0).getChildWithProperty ("id", "decay")["value"], 3.0, 1.0e-4);

    ember::EmberProcessor other;
    auto& otherAb = other.getABCompare();
    otherAb.restoreFrom (saved);
    EXPECT_EQ (otherAb.getActive(), 1);
    otherAb.switchTo (0);
    auto* decay = other.getValueTreeState().getParameter ("decay");
    EXPECT_NEAR (decay->convertFrom0to1 (decay->getValue()), 3.0f, 1.0e-4f);

    // A tree of another type puts the comparison back on slot A instead of leaving B showing.
    otherAb.restoreFrom (juce::ValueTree ("SOMETHING"));
    EXPECT_EQ (otherAb.getActive(), 0);
}

TEST_F (ABAndUndo, ADragIsOneUndoStep)
{
    auto& undo = processor.getUndoManager();
    // Empties the history so that canUndo speaks only for the drag that follows.
    undo.clearUndoHistory();
    drag ("decay", { 3.0f, 5.0f, 7.0f });
    ASSERT_TRUE (undo.canUndo());
    undo.undo();
    EXPECT_NEAR (plain ("decay"), 2.2f, 1.0e-4f);
    EXPECT_FALSE (undo.canUndo());
}

TEST_F (ABAndUndo, OverlappingDragsAreOneStep)
{
    auto& undo = processor.getUndoManager();
    undo.clearUndoHistory();
    param ("decay").beginChangeGesture();
    param ("decay").setValueNotifyingHost (param ("decay").convertTo0to1 (5.0f));
    // Size starts before decay ends, so at least one gesture is open until size ends, and both
    // changes belong to one step. The first undo below takes back only width; the second takes
    // back decay and size together.
    param ("size").beginChangeGesture();
    param ("size").setValueNotifyingHost (param ("size").convertTo0to1 (90.0f));
    param ("decay").endChangeGesture();
    param ("size").endChangeGesture();
    drag ("width", { 10.0f }); // a later, separate gesture

    undo.undo();
    EXPECT_NEAR (plain ("width"), 100.0f, 1.0e-4f);
    EXPECT_NEAR (plain ("decay"), 5.0f, 1.0e-4f);
    undo.undo();
    EXPECT_NEAR (plain ("decay"), 2.2f, 1.0e-4f);
    EXPECT_NEAR (plain ("size"), 50.0f, 1.0e-4f);
}

TEST_F (ABAndUndo, OneUndoRevertsAWholeSwitch)
{
    // A keeps the defaults while B gets 0.9 for five parameters, so switching back moves all five
    // and a single undo must return each of them to 0.9.
    ab().switchTo (1);
    for (const auto* id : { "decay", "size", "width", "mix", "early" })
        drag (id, { param (id).convertFrom0to1 (0.9f) });
    ab().switchTo (0); // five parameters change back at once
    auto& undo = processor.getUndoManager();
    EXPECT_EQ (undo.getUndoDescription(), "A/B switch");
    undo.undo();
    for (const auto* id : { "decay", "size", "width", "mix", "early" })
        EXPECT_NEAR (param (id).getValue(), 0.9f, 1.0e-4f) << id;
}
TEST_F (ABAndUndo, EveryDragUndoesToWhereItBeganOnLogarithmicRanges)
{
    // The fixed seed makes a failing drag repeatable.
    juce::Random random (42);
    for (const auto* id : { "highDecay", "lowDecay", "lowCut", "highCut", "decay" })
    {
        for (int trial = 0; trial < 25; ++trial)
        {
            // Keeps each trial in its own transaction, so the undo below cannot reach into the
            // trial before it.
            processor.getUndoManager().beginNewTransaction();
            const auto before = param (id).getValue();
            param (id).beginChangeGesture();
            for (int step = 0; step < 3; ++step)
                param (id).setValueNotifyingHost (random.nextFloat());
            param (id).endChangeGesture();
            processor.getUndoManager().undo();
            // Compares normalised values with a tight tolerance, so a rounding error in the
            // conversion through a logarithmic range would show.
            EXPECT_NEAR (param (id).getValue(), before, 1.0e-6f) << id << ", drag " << trial;
        }
    }
}
} // namespace
