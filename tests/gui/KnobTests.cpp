/*
 * Drives a single knob with synthesized mouse, wheel and key events and checks the parameter's
 * value, the number of undo steps and the knob's own drag, text entry and animation state. In the
 * fixture, knobFor() sets the start value, clears the undo history and builds the knob; press(),
 * dragTo(), release() and wheel() then call its handlers directly. A press has to come before its
 * drags, because it records the position the later events carry. Tests that need a stepped range
 * or one ending in -inf build their own knob on SmallProcessor. Work the knob posts for later,
 * such as closing its text entry, happens when deliverPostedMessages() runs the queue.
 */
#include "atlas/gui/Knob.h"
#include "atlas/gui/LookAndFeel.h"
#include "atlas/gui/ToggleChip.h"
#include "atlas/gui/onyx/GlassDropdown.h"
#include "atlas/processor/AtlasProcessor.h"
#include "atlas/processor/ParameterMakers.h"
#include "ember/plugin/EmberProcessor.h"
#include "tests/support/ParameterAccess.h"
#include "tests/support/SilentProduct.h"
#include "tools/common/MouseEvents.h"

#include <gtest/gtest.h>

namespace juce
{
// JUCE's own step of the message loop; the tests deliver posted messages with it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using tundra::test::plainValue;
using tundra::test::setPlainValue;
using Mods = juce::ModifierKeys;

constexpr float notch = 0.234375f;
const Mods left { Mods::leftButtonModifier };
const Mods leftShift { Mods::leftButtonModifier | Mods::shiftModifier };

void deliverPostedMessages()
{
    // Stops when the queue is empty, or after 200 messages, so messages that keep posting new ones
    // cannot hang the test.
    for (int i = 0; i < 200 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {}
}

/** A product with the ranges the reverb lacks: a stepped percentage and a level reaching -inf. */
class SmallProcessor : public tundra::test::SilentProduct
{
public:
    SmallProcessor() : SilentProduct (makeParameters(), "KnobTest") {}

private:
    // Static because it runs as an argument to the base constructor, before this object exists.
    static ParameterList makeParameters()
    {
        ParameterList list;
        // The grid of 10 is coarser than one wheel step, so a step from 50 rounds back to 50.
        list.push_back (atlas::params::makeFloat ("steps", "Steps", { 0.0f, 100.0f, 10.0f }, 50.0f,
                                                  atlas::params::percentText, atlas::params::genericValue));
        // The bottom of the range, -60, stands for silence and prints as "-inf dB".
        list.push_back (atlas::params::makeFloat (
            "level", "Level", { -60.0f, 0.0f }, -12.0f,
            [] (float v) { return v <= -60.0f ? juce::String ("-inf dB") : atlas::params::decibelText (v); },
            [] (const juce::String& t)
            {
                // Matches "inf" in any case or the infinity sign, and ignores the minus: "-INF"
                // gives -60. Other text is read as a number.
                const auto infinite = t.containsIgnoreCase ("inf") || t.containsChar ((juce::juce_wchar) 0x221e);
                return infinite ? -60.0f : atlas::params::genericValue (t);
            }));
        return list;
    }
};

/** A knob on one of the reverb's parameters, driven by synthesized mouse and key events. */
class KnobTest : public ::testing::Test
{
protected:
    // The skin is shared by the whole program, so each test starts from the dark one whatever ran
    // before.
    void SetUp() override { atlas::applySkin (atlas::Skin::dark, {}); }

    juce::AudioProcessorValueTreeState& state() { return processor.getValueTreeState(); }
    juce::UndoManager& undo() { return processor.getUndoManager(); }

    /** Moves a parameter as a control would, so the tree that undo restores from knows the value. */
    void moveTo (const char* id, float plain)
    {
        // Any undo entry this leaves behind is removed when knobFor() clears the history, so call
        // it first where undo steps are counted.
        auto& p = *state().getParameter (id);
        p.beginChangeGesture();
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
        p.endChangeGesture();
    }

    /** A knob on the parameter at a given plain value, with a clean undo history. */
    atlas::Knob& knobFor (const char* id, float startValue)
    {
        // The value is set before the history is cleared, so a count of undo steps covers only
        // what the test does to the knob.
        moveTo (id, startValue);
        undo().clearUndoHistory();
        // Replaces the previous knob, so a reference from an earlier call dangles; the loops below
        // take a new one on each pass. Built after the value is set, the knob opens at it without
        // gliding.
        knob =
            std::make_unique<atlas::Knob> (*state().getParameter (id), &undo(), "Knob", atlas::Knob::Style::unipolar);
        knob->setBounds (0, 0, 80, 110);
        return *knob;
    }

    juce::MouseEvent event (juce::Point<float> at, Mods mods, int clicks = 1)
    {
        // Every event also carries the position of the last press.
        return tundra::mouseEventAt (*knob, at, mods, clicks, pressedAt);
    }

    void press (juce::Point<float> at, Mods mods = left, int clicks = 1)
    {
        // Stored before the event is built, so the press names its own position as the starting
        // point.
        pressedAt = at;
        knob->mouseDown (event (at, mods, clicks));
    }
    void dragTo (juce::Point<float> at, Mods mods = left) { knob->mouseDrag (event (at, mods)); }
    void release (juce::Point<float> at) { knob->mouseUp (event (at, left)); }

    void wheel (float deltaY, Mods mods = {}, bool reversed = false)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        // The sign of the delta stays as passed; turning the other way for a reversed wheel is
        // left to the knob.
        details.isReversed = reversed;
        knob->mouseWheelMove (event ({ 40.0f, 40.0f }, mods), details);
    }

    // Counts the transactions undo() could still take back, so it falls as steps are undone.
    int undoSteps() { return undo().getUndoDescriptions().size(); }

    // Declared before the knob and so destroyed after it: the knob refers to this processor's
    // parameter and undo manager.
    ember::EmberProcessor processor;
    std::unique_ptr<atlas::Knob> knob;
    juce::Point<float> pressedAt;
};

//==============================================================================
// The user holds a knob while flipping a switch and picking a style: one undo step, because the
// processor's grouping alone opens transactions, not each control's attachment.
TEST_F (KnobTest, OverlappingGesturesOfKnobChipAndDropdownAreOneUndoStep)
{
    // Both are set ahead of knobFor(), whose clearing of the history then covers them as well.
    moveTo ("freeze", 0.0f);
    moveTo ("style", 1.0f);
    auto& k = knobFor ("mix", 25.0f);
    atlas::ToggleChip chip ("Freeze", state().getParameter ("freeze"), &undo());
    atlas::onyx::GlassDropdown dropdown;
    atlas::onyx::ChoiceAttachment choice (
        dropdown, *dynamic_cast<juce::AudioParameterChoice*> (state().getParameter ("style")), &undo(), {});

    press ({ 40, 50 });
    dragTo ({ 40, 40 });
    dragTo ({ 40, 20 });
    // Without a drag in progress the gestures below would not overlap and the test would prove
    // nothing.
    ASSERT_TRUE (k.dragging);
    chip.toggle();
    ASSERT_TRUE (dropdown.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    dragTo ({ 40, 10 });
    release ({ 40, 10 });

    EXPECT_GT (plainValue (state(), "mix"), 25.0f);
    EXPECT_EQ (plainValue (state(), "freeze"), 1.0f);
    EXPECT_EQ (plainValue (state(), "style"), 2.0f);
    EXPECT_EQ (undoSteps(), 1);
    // A single undo has to restore all three parameters and leave nothing more to undo.
    undo().undo();
    EXPECT_FLOAT_EQ (plainValue (state(), "mix"), 25.0f);
    EXPECT_EQ (plainValue (state(), "freeze"), 0.0f);
    EXPECT_EQ (plainValue (state(), "style"), 1.0f);
    EXPECT_FALSE (undo().canUndo());

    // Apart in time they are steps of their own.
    chip.toggle();
    ASSERT_TRUE (dropdown.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (undoSteps(), 2);
}

// Distance is measured from the press at (40, 50). The point (40, 48) is 2 pixels away and (41.5,
// 48.5) about 2.1, both too little; (40, 47) is 3 and starts the drag. The value is then counted
// from that point, so those 3 pixels are not added to it.
TEST_F (KnobTest, SmallWobbleDoesNothingAndTheThirdPixelStartsTheDragWithoutAJump)
{
    auto& k = knobFor ("mix", 25.0f);
    press ({ 40, 50 });
    dragTo ({ 40, 48 });
    dragTo ({ 41.5f, 48.5f });
    EXPECT_FALSE (k.dragging);
    dragTo ({ 40, 47 });
    EXPECT_TRUE (k.dragging);
    EXPECT_FLOAT_EQ (plainValue (state(), "mix"), 25.0f) << "the drag starts where the pointer is";

    dragTo ({ 40, 25 }); // 22 pixels up: a tenth of the range
    EXPECT_NEAR (plainValue (state(), "mix"), 35.0f, 1.0e-3f);
    // 44 pixels sideways count as 11 upward. At 220 pixels for the full range that is 5 points,
    // from 35 to 40.
    dragTo ({ 84, 25 }); // sideways counts a quarter
    EXPECT_NEAR (plainValue (state(), "mix"), 40.0f, 1.0e-3f);
    release ({ 84, 25 });
    EXPECT_FALSE (k.dragging);
}

// The same 22 pixels are worth 10 points normally and 1 with Shift, so the value runs 25, 35, 36,
// 46.
TEST_F (KnobTest, ShiftMidDragContinuesWithoutAJumpAtATenthOfTheSpeed)
{
    knobFor ("mix", 25.0f);
    press ({ 40, 50 });
    dragTo ({ 40, 47 });
    dragTo ({ 40, 25 });
    EXPECT_NEAR (plainValue (state(), "mix"), 35.0f, 1.0e-3f);

    // The pointer stays put and only the modifier changes. Rescaling the whole distance since the
    // start of the drag would drop the value from 35 to 26, so the travel so far has to be kept as
    // it was.
    dragTo ({ 40, 25 }, leftShift);
    EXPECT_NEAR (plainValue (state(), "mix"), 35.0f, 1.0e-3f) << "pressing Shift does not jump";
    dragTo ({ 40, 3 }, leftShift);
    EXPECT_NEAR (plainValue (state(), "mix"), 36.0f, 1.0e-3f);

    dragTo ({ 40, 3 }, left);
    EXPECT_NEAR (plainValue (state(), "mix"), 36.0f, 1.0e-3f) << "releasing Shift does not jump";
    // The pointer has left the knob's bounds by now; a drag goes on regardless.
    dragTo ({ 40, -19 }, left);
    EXPECT_NEAR (plainValue (state(), "mix"), 46.0f, 1.0e-3f);
    release ({ 40, -19 });
}

TEST_F (KnobTest, ADragOfManyMovesIsOneUndoStep)
{
    knobFor ("mix", 25.0f);
    press ({ 40, 50 });
    // Twelve moves, from y = 47 to y = 3. The first starts the drag and the other 44 pixels add 20
    // points, giving 45.
    for (int y = 47; y >= 0; y -= 4)
        dragTo ({ 40, (float) y });
    release ({ 40, 0 });
    ASSERT_GT (plainValue (state(), "mix"), 40.0f);
    EXPECT_EQ (undoSteps(), 1);
    undo().undo();
    EXPECT_NEAR (plainValue (state(), "mix"), 25.0f, 1.0e-3f);
}

TEST_F (KnobTest, TheSecondPressOfADoubleClickDoesNotDragButOpensTheTextEntry)
{
    auto& k = knobFor ("mix", 25.0f);
    // A click count of 2 marks the second press, after which 30 pixels of travel must not start a
    // drag.
    press ({ 40, 50 }, left, 2);
    dragTo ({ 40, 20 });
    EXPECT_FALSE (k.dragging);
    EXPECT_FLOAT_EQ (plainValue (state(), "mix"), 25.0f);

    k.mouseDoubleClick (event ({ 40, 50 }, left, 2));
    EXPECT_NE (k.textEntry, nullptr);
    k.hideTextEntry();
}

TEST_F (KnobTest, CtrlOrAltClickResetsAsOneStep)
{
    for (const auto modifier : { Mods::ctrlModifier, Mods::altModifier })
    {
        auto& k = knobFor ("mix", 70.0f);
        // The reset happens on the press itself; the 40 pixels of drag that follow must leave the
        // value at the default.
        press ({ 40, 50 }, Mods (Mods::leftButtonModifier | modifier));
        dragTo ({ 40, 10 }, Mods (Mods::leftButtonModifier | modifier));
        EXPECT_FLOAT_EQ (plainValue (state(), "mix"), 25.0f) << "the default, and the click does not drag";
        EXPECT_EQ (undoSteps(), 1);

        moveTo ("mix", 70.0f);
        // The callback returns a plain value, 40 percent, not a normalised one, and is asked at
        // the time of the click.
        k.defaultValue = [] { return 40.0f; };
        press ({ 40, 50 }, Mods (Mods::leftButtonModifier | modifier));
        EXPECT_NEAR (plainValue (state(), "mix"), 40.0f, 1.0e-3f) << "the owner's default wins";
    }
}

TEST_F (KnobTest, KeysStepTheValueEachAsOneUndoStep)
{
    struct Case
    {
        juce::KeyPress key;
        // Normalised; multiplied by 100 below to compare with the percentage. From 0.5 the arrows
        // move 0.02, with Shift 0.005, and the page keys 0.1. Delete and Backspace go to the
        // parameter's default, 0.25.
        float expected;
    };
    const Case cases[] {
        { juce::KeyPress (juce::KeyPress::pageUpKey), 0.6f },
        { juce::KeyPress (juce::KeyPress::pageDownKey), 0.4f },
        { juce::KeyPress (juce::KeyPress::endKey), 1.0f },
        { juce::KeyPress (juce::KeyPress::homeKey), 0.0f },
        { juce::KeyPress (juce::KeyPress::leftKey), 0.48f },
        { juce::KeyPress (juce::KeyPress::downKey), 0.48f },
        { juce::KeyPress (juce::KeyPress::upKey), 0.52f },
        { juce::KeyPress (juce::KeyPress::rightKey), 0.52f },
        { juce::KeyPress (juce::KeyPress::upKey, Mods::shiftModifier, 0), 0.505f },
        { juce::KeyPress (juce::KeyPress::deleteKey), 0.25f },
        { juce::KeyPress (juce::KeyPress::backspaceKey), 0.25f },
    };
    for (const auto& c : cases)
    {
        // A new knob and an empty history for each key, so one step means this key made it and
        // undo returns to 50.
        auto& k = knobFor ("mix", 50.0f);
        EXPECT_TRUE (k.keyPressed (c.key)) << c.key.getTextDescription();
        EXPECT_NEAR (plainValue (state(), "mix"), c.expected * 100.0f, 1.0e-3f) << c.key.getTextDescription();
        EXPECT_EQ (undoSteps(), 1) << c.key.getTextDescription();
        undo().undo();
        EXPECT_NEAR (plainValue (state(), "mix"), 50.0f, 1.0e-3f) << c.key.getTextDescription();
    }

    auto& k = knobFor ("mix", 50.0f);
    // A key the knob has no use for must be reported as not handled, so others can have it.
    EXPECT_FALSE (k.keyPressed (juce::KeyPress ('a')));
    EXPECT_FLOAT_EQ (plainValue (state(), "mix"), 50.0f);
    EXPECT_TRUE (k.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_NE (k.textEntry, nullptr);
    k.hideTextEntry();
}

TEST_F (KnobTest, WheelNotchesFollowTheMappingOneUndoStepPerEvent)
{
    knobFor ("decay", 1.2f);
    wheel (notch);
    EXPECT_NEAR (plainValue (state(), "decay"), 1.3f, 1.0e-4f);
    // With Shift a notch is 0.02 s instead of 0.1 s.
    wheel (-notch, Mods (Mods::shiftModifier));
    EXPECT_NEAR (plainValue (state(), "decay"), 1.28f, 1.0e-4f);
    // The result is 1.5 and not 1.28 + 0.3 = 1.58, because full notches land on tenths: 1.28 goes
    // to 1.3, then 1.4, then 1.5.
    wheel (3.0f * notch);
    EXPECT_NEAR (plainValue (state(), "decay"), 1.5f, 1.0e-4f) << "three notches in one event";
    wheel (notch, {}, true);
    EXPECT_NEAR (plainValue (state(), "decay"), 1.4f, 1.0e-4f) << "a reversed wheel turns the other way";
    // Steps are counted per event, so the three notches sent together make one.
    EXPECT_EQ (undoSteps(), 4);
    undo().undo();
    EXPECT_NEAR (plainValue (state(), "decay"), 1.5f, 1.0e-4f);
}

TEST_F (KnobTest, SmallWheelDeltasAddUpAndAChangeOfDirectionDropsTheRest)
{
    knobFor ("decay", 1.2f);
    // Each 0.1 is about 0.43 of a notch: two make 0.85 and change nothing, the third brings 1.28,
    // which gives one step and leaves 0.28 over.
    wheel (0.1f);
    wheel (0.1f);
    EXPECT_NEAR (plainValue (state(), "decay"), 1.2f, 1.0e-4f);
    wheel (0.1f);
    EXPECT_NEAR (plainValue (state(), "decay"), 1.3f, 1.0e-4f) << "three small deltas make one notch";

    wheel (-0.6f * notch); // the 0.28 notch left over upward is dropped, not netted against
    EXPECT_NEAR (plainValue (state(), "decay"), 1.3f, 1.0e-4f);
    // The two downward deltas add up to 1.2 notches, enough for a step. Had the 0.28 been netted
    // against them, the sum would be only 0.92 and the value would stay at 1.3.
    wheel (-0.6f * notch);
    EXPECT_NEAR (plainValue (state(), "decay"), 1.2f, 1.0e-4f);
}

TEST_F (KnobTest, WheelWithoutAMappingStepsAFractionOfTheRange)
{
    // The steps here are fractions of the normalised range, 0.04 for a notch and 0.005 with Shift,
    // so the knob's own value is compared instead of the plain one.
    auto& k = knobFor ("lowDecay", 1.0f);
    const auto start = k.value;
    wheel (notch);
    EXPECT_NEAR (k.value, start + 0.04f, 1.0e-5f);
    wheel (notch, Mods (Mods::shiftModifier));
    EXPECT_NEAR (k.value, start + 0.045f, 1.0e-5f);
}

TEST_F (KnobTest, WheelStepTooSmallForTheParameterIsTakenAgainAndStopsAtTheEnd)
{
    SmallProcessor small;
    auto& steps = *small.getValueTreeState().getParameter ("steps");
    atlas::Knob k (steps, &small.getUndoManager(), "Steps", atlas::Knob::Style::unipolar);
    juce::MouseWheelDetails details {};
    details.deltaY = -notch;
    const auto at = tundra::mouseEventAt (k, { 10, 10 });

    k.mouseWheelMove (at, details); // 50 - 5 snaps back to 50, so the grid is stepped again
    EXPECT_FLOAT_EQ (steps.convertFrom0to1 (steps.getValue()), 40.0f);

    setPlainValue (small.getValueTreeState(), "steps", 100.0f);
    // Setting the value may leave entries of its own; with those gone, a count of zero shows the
    // wheel at the end of the range added none.
    small.getUndoManager().clearUndoHistory();
    details.deltaY = notch;
    k.mouseWheelMove (at, details);
    EXPECT_FLOAT_EQ (steps.convertFrom0to1 (steps.getValue()), 100.0f);
    EXPECT_EQ (small.getUndoManager().getUndoDescriptions().size(), 0) << "no change at the range end";
}

//==============================================================================
TEST_F (KnobTest, TypedTextNeedsADigitOrInfinity)
{
    SmallProcessor small;
    auto& level = *small.getValueTreeState().getParameter ("level");
    atlas::Knob k (level, &small.getUndoManager(), "Level", atlas::Knob::Style::unipolar);
    const auto levelDb = [&level] { return level.convertFrom0to1 (level.getValue()); };

    // Text with neither a digit nor infinity is refused: applyText() returns false and the value
    // stays at the default of -12.
    EXPECT_FALSE (k.applyText ("abc"));
    EXPECT_FALSE (k.applyText ("   "));
    EXPECT_FLOAT_EQ (levelDb(), -12.0f);
    EXPECT_TRUE (k.applyText (" -6 dB "));
    EXPECT_FLOAT_EQ (levelDb(), -6.0f);
    EXPECT_TRUE (k.applyText ("-INF"));
    EXPECT_FLOAT_EQ (levelDb(), -60.0f) << "the parameter reads infinity itself";
    // Moves away from -60 first, otherwise the infinity sign on the next line could do nothing and
    // still appear to work.
    EXPECT_TRUE (k.applyText ("-6"));
    EXPECT_TRUE (k.applyText ("-" + juce::String::charToString ((juce::juce_wchar) 0x221e)));
    EXPECT_FLOAT_EQ (levelDb(), -60.0f);

    // Text that would be accepted otherwise is refused while the knob is disabled.
    k.setEnabled (false);
    EXPECT_FALSE (k.applyText ("-3"));
    EXPECT_FLOAT_EQ (levelDb(), -60.0f);
}

TEST_F (KnobTest, ReturnInTheTextEntryAppliesAndClosesEscapeOnlyCloses)
{
    auto& k = knobFor ("mix", 25.0f);
    k.showTextEntry();
    ASSERT_NE (k.textEntry, nullptr);
    EXPECT_EQ (k.textEntry->getText(), "25%");
    // The whole text is selected on opening, so typing replaces it.
    EXPECT_EQ (k.textEntry->getHighlightedText(), "25%");
    k.textEntry->setText ("60");
    k.textEntry->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The text editor reports Return and Escape through a posted message, so nothing is applied or
    // closed until the queue has run.
    deliverPostedMessages();
    EXPECT_FLOAT_EQ (plainValue (state(), "mix"), 60.0f);
    EXPECT_EQ (k.textEntry, nullptr);
    // The watcher listens for clicks elsewhere while the entry is open and has to stop when it
    // closes.
    EXPECT_FALSE (k.watcher.isRegistered());
    EXPECT_EQ (undoSteps(), 1);

    k.showTextEntry();
    k.textEntry->setText ("abc");
    k.textEntry->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    deliverPostedMessages();
    EXPECT_EQ (k.textEntry, nullptr) << "rejected text still closes the entry";

    k.showTextEntry();
    k.textEntry->setText ("90");
    // Escape discards the 90, so the value stays at the 60 applied earlier.
    k.textEntry->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    deliverPostedMessages();
    EXPECT_EQ (k.textEntry, nullptr);
    EXPECT_FLOAT_EQ (plainValue (state(), "mix"), 60.0f);
}

TEST_F (KnobTest, AClickOutsideTheTextEntryClosesItAndStaleClosesAreIgnored)
{
    auto& k = knobFor ("mix", 25.0f);
    juce::Component elsewhere;
    const auto clickOn = [] (juce::Component& c) { return tundra::mouseEventAt (c, {}, left); };

    k.showTextEntry();
    ASSERT_TRUE (k.watcher.isRegistered());
    // The click is handed to the watcher directly, which decides from the event's component
    // whether it was inside the entry.
    k.watcher.mouseDown (clickOn (*k.textEntry));
    deliverPostedMessages();
    EXPECT_NE (k.textEntry, nullptr) << "clicks inside the entry keep it open";

    // This click posts a close for the current entry. That entry is hidden and a new one opened
    // before the message arrives, so the close must recognise that its target is gone and leave
    // the new entry alone.
    k.watcher.mouseDown (clickOn (elsewhere));
    k.hideTextEntry();
    k.showTextEntry();
    auto* reopened = k.textEntry.get();
    deliverPostedMessages();
    EXPECT_EQ (k.textEntry.get(), reopened) << "the close was meant for the earlier entry";

    k.watcher.mouseDown (clickOn (elsewhere));
    deliverPostedMessages();
    EXPECT_EQ (k.textEntry, nullptr);

    k.showTextEntry();
    k.textEntry->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    // From here on k dangles, while the message Escape posted is still waiting.
    knob.reset();
    deliverPostedMessages(); // reaches a knob that is gone: nothing happens
}

// Two conditions apply together: at least one digit, and fewer than 24 characters. The last two
// rows mark the limit, 23 allowed and 24 refused. The function is static, so no knob is needed.
TEST (KnobPaste, OnlyShortTextsWithADigitCanBePasted)
{
    struct Case
    {
        const char* text;
        bool allowed;
    };
    const Case cases[] {
        { "1.25 s", true },
        { "  -6 dB \n", true },
        { "abc", false },
        { "", false },
        { "12345678901234567890123", true },   // 23 characters
        { "123456789012345678901234", false }, // 24
    };
    for (const auto& c : cases)
        EXPECT_EQ (atlas::Knob::canPasteValue (c.text), c.allowed) << '"' << c.text << '"';
}

//==============================================================================
TEST_F (KnobTest, ADisabledKnobIgnoresInputAndPassesTheWheelOn)
{
    struct WheelRecorder : juce::Component
    {
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++received; }
        int received = 0;
    } parent;

    auto& k = knobFor ("mix", 25.0f);
    // The wheel event travels from a component to its parent, so the knob must be a child for the
    // recorder to receive what it passes on.
    parent.addAndMakeVisible (k);
    k.setEnabled (false);

    press ({ 40, 50 });
    dragTo ({ 40, 10 });
    release ({ 40, 10 });
    press ({ 40, 50 }, Mods (Mods::leftButtonModifier | Mods::ctrlModifier));
    EXPECT_FALSE (k.keyPressed (juce::KeyPress (juce::KeyPress::pageUpKey)));
    wheel (notch);
    k.showTextEntry();

    EXPECT_FLOAT_EQ (plainValue (state(), "mix"), 25.0f);
    EXPECT_EQ (parent.received, 1);
    EXPECT_EQ (k.textEntry, nullptr);
    EXPECT_EQ (undoSteps(), 0);
    // The fixture owns the knob, which outlives this local parent, so it is detached first.
    parent.removeChildComponent (&k);
}

TEST_F (KnobTest, DisablingMidDragEndsTheGestureAndClosesTheEntry)
{
    auto& k = knobFor ("mix", 25.0f);
    // Hovering first gives the hover animation a target that disabling then has to bring back to
    // zero.
    k.mouseEnter (event ({ 40, 50 }, {}));
    press ({ 40, 50 });
    dragTo ({ 40, 47 });
    dragTo ({ 40, 25 });
    k.setEnabled (false);
    EXPECT_FALSE (k.dragging);
    EXPECT_EQ (k.hoverAnim.target, 0.0f);
    EXPECT_EQ (k.dragAnim.target, 0.0f);

    // The gesture is over, so this event is ignored: 22 more pixels would have taken the value
    // from 35 to 45.
    dragTo ({ 40, 3 });
    EXPECT_NEAR (plainValue (state(), "mix"), 35.0f, 1.0e-3f);
    EXPECT_EQ (undoSteps(), 1);

    // The entry does not open on a disabled knob, so it is enabled again to have something to
    // close.
    k.setEnabled (true);
    k.showTextEntry();
    k.setEnabled (false);
    EXPECT_EQ (k.textEntry, nullptr);
    EXPECT_FALSE (k.watcher.isRegistered());
}

//==============================================================================
TEST_F (KnobTest, HostChangesGlideWhileADragFollowsAtOnce)
{
    auto& k = knobFor ("mix", 0.0f);
    EXPECT_EQ (k.displayAnim.current, 0.0f) << "an opening knob shows its value without animating";

    setPlainValue (state(), "mix", 100.0f);
    // A change from outside sets the animation's target only; the dial itself moves when frames
    // arrive.
    EXPECT_EQ (k.displayAnim.current, 0.0f);
    k.onFrame (10.0); // a first frame counts as 1/60 s: about a third of the way at 45 ms
    // One frame of 16.7 ms against 45 ms gives 1 - exp(-0.37), about 0.31 of the way.
    EXPECT_NEAR (k.displayAnim.current, 1.0f - std::exp (-1000.0f / 60.0f / 45.0f), 1.0e-4f);
    for (int frame = 1; frame <= 30; ++frame)
        k.onFrame (10.0 + frame / 60.0);
    // Exact equality: after half a second the remainder is about 0.00001, so the animation has to
    // settle on its target and not just come close.
    EXPECT_EQ (k.displayAnim.current, 1.0f);

    press ({ 40, 50 });
    dragTo ({ 40, 53 });
    dragTo ({ 40, 75 });
    // The drag starts 3 pixels down and the next 22 take off a tenth. The dial shows that
    // directly, without a frame in between.
    EXPECT_NEAR (k.displayAnim.current, 0.9f, 1.0e-4f) << "no frame has passed, yet the dial is there";
    release ({ 40, 75 });

    k.mouseEnter (event ({ 40, 50 }, {}));
    k.onFrame (11.0);
    EXPECT_GT (k.hoverAnim.current, 0.0f);
    EXPECT_LT (k.hoverAnim.current, 1.0f);
}

TEST_F (KnobTest, AccessibilitySeesASliderWithTheKnobsTextAndSetsOneStep)
{
    auto& k = knobFor ("decay", 1.2f);
    auto handler = k.createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider);
    EXPECT_TRUE (handler->getActions().contains (juce::AccessibilityActionType::showMenu));

    auto* valueInterface = handler->getValueInterface();
    ASSERT_NE (valueInterface, nullptr);
    EXPECT_TRUE (valueInterface->getRange().isValid());
    EXPECT_EQ (valueInterface->getCurrentValueAsString(), "1.20 s");
    // The string is parsed as typed text would be, so "3 s" gives 3 seconds, in one undo step.
    valueInterface->setValueAsString ("3 s");
    EXPECT_NEAR (plainValue (state(), "decay"), 3.0f, 1.0e-4f);
    EXPECT_EQ (undoSteps(), 1);

    // The text is asked for on each query, so a callback set after the interface was created still
    // takes effect.
    k.displayText = [] { return juce::String ("Long"); };
    EXPECT_EQ (valueInterface->getCurrentValueAsString(), "Long");
}

//==============================================================================
/** Pixels in a picture that are not fully transparent. */
int paintedPixels (const juce::Image& image)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    return count;
}

TEST_F (KnobTest, PaintsSomethingInEverySkinAndState)
{
    struct Look
    {
        atlas::Skin skin;
        int sizeClass;
        bool bare;
        bool enabled;
    };
    const Look looks[] {
        { atlas::Skin::dark, 1, false, true },        { atlas::Skin::dark, 1, false, false },
        { atlas::Skin::instrument, 0, false, true },  { atlas::Skin::instrument, 1, false, true },
        { atlas::Skin::instrument, 2, false, false }, { atlas::Skin::onyx, 1, false, true },
        { atlas::Skin::onyx, 1, true, true },         { atlas::Skin::onyx, 1, false, false },
    };
    auto& k = knobFor ("mix", 60.0f);
    const atlas::Accent accent { juce::Colours::orange, juce::Colours::red, juce::Colours::transparentBlack,
                                 juce::Colours::white };
    for (const auto& look : looks)
    {
        // Applied anew for each row, because the skin is shared state and not a property of the
        // knob.
        atlas::applySkin (look.skin, accent);
        k.sizeClass = look.sizeClass;
        k.bare = look.bare;
        k.setEnabled (look.enabled);
        k.setVisualState (1.0f, 0.5f, true);
        // The image starts fully transparent, so a pixel with any alpha must have been painted by
        // the knob.
        juce::Image image (juce::Image::ARGB, k.getWidth(), k.getHeight(), true);
        juce::Graphics g (image);
        k.paintEntireComponent (g, false);
        // At 80 by 110 pixels the threshold is 440, a twentieth of the area: enough to catch an
        // empty picture without fixing the design.
        EXPECT_GT (paintedPixels (image), k.getWidth() * k.getHeight() / 20)
            << "skin " << (int) look.skin << ", size " << look.sizeClass << (look.bare ? ", bare" : "")
            << (look.enabled ? "" : ", disabled");
    }
    atlas::applySkin (atlas::Skin::dark, {});
}
} // namespace

namespace
{
TEST_F (KnobTest, TheTextEntryWritesInThePalettesTextColour)
{
    // The light skin: JUCE's own default would write white on the light field.
    atlas::applySkin (atlas::Skin::instrument, {});
    atlas::LookAndFeel lookAndFeel;
    juce::Component editorWindow;
    // Children inherit the look, so the knob and its text entry use it once they are added.
    editorWindow.setLookAndFeel (&lookAndFeel);
    editorWindow.setSize (200, 200);
    auto& k = knobFor ("mix", 25.0f);
    editorWindow.addAndMakeVisible (k);
    k.showTextEntry();
    ASSERT_NE (k.textEntry, nullptr);
    k.textEntry->setHighlightedRegion ({}); // the selection would paint over the text

    juce::Image picture (juce::Image::ARGB, k.textEntry->getWidth(), k.textEntry->getHeight(), true);
    {
        // The inner scope ends the Graphics object before the pixels are read, so the drawing is
        // complete.
        juce::Graphics g (picture);
        k.textEntry->paintEntireComponent (g, false);
    }
    int darkInk = 0, whiteInk = 0;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
        {
            const auto brightness = picture.getPixelAt (x, y).getBrightness();
            // Brightness from 0.3 to 0.95, such as softened glyph edges, counts as neither ink.
            darkInk += brightness < 0.3f ? 1 : 0;
            whiteInk += brightness > 0.95f ? 1 : 0;
        }
    EXPECT_GT (darkInk, 10) << "the digits in the skin's text colour";
    // Zero leaves no room for the field behind the text either: nothing in the picture may be
    // brighter than 0.95.
    EXPECT_EQ (whiteInk, 0);
    k.hideTextEntry();
    editorWindow.removeChildComponent (&k);
    // The look must be released before it is destroyed at the end of the test, and the knob is
    // detached before that because it outlives the window.
    editorWindow.setLookAndFeel (nullptr);
    atlas::applySkin (atlas::Skin::dark, {});
}
} // namespace
