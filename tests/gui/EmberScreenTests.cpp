// The decay screen: its time axis and floor, the handles and cut lines under the mouse, and the
// same items from the keyboard and for screen readers.
#include "atlas/gui/Help.h"
#include "atlas/gui/Palette.h"
#include "ember/plugin/EmberProcessor.h"
#include "ember/gui/EmberScreen.h"
#include "gallery/Gallery.h"
#include "tests/gui/support/OpenEditor.h"
#include "tests/support/ParameterAccess.h"
#include "tools/common/MouseEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
using tundra::test::plainValue;
using tundra::test::setPlainValue;
using Screen = ember::EmberScreen;
using Mods = juce::ModifierKeys;

const Mods left { Mods::leftButtonModifier };
// Shift makes a drag fine: the same movement counts for 0.15 of its usual distance.
const Mods leftShift { Mods::leftButtonModifier | Mods::shiftModifier };
const Mods right { Mods::rightButtonModifier };

/** Each item and the parameter it sets, in the screen's order. */
const std::pair<int, const char*> itemIds[] { { Screen::lowHandle, "lowDecay" },
                                              { Screen::midHandle, "decay" },
                                              { Screen::highHandle, "highDecay" },
                                              { Screen::lowCutLine, "lowCut" },
                                              { Screen::highCutLine, "highCut" } };

/** Counts the gestures begun and ended on the parameters it listens to. */
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override {}
    // Counts beginnings and ends alike, so one complete gesture adds 2.
    void parameterGestureChanged (int, bool) override { ++gestures; }
    int gestures = 0;
};

class EmberScreenTest : public ::testing::Test
{
protected:
    EmberScreenTest()
    {
        // There is no editor here to apply a skin, and one test reads pixels of the drawn screen,
        // so the palette is set directly.
        atlas::applySkin (atlas::Skin::onyx, {});
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        moveTo ({ { "decay", 2.2f },
                  { "lowDecay", 1.2f },
                  { "highDecay", 0.5f },
                  { "lowCut", 120.0f },
                  { "highCut", 12000.0f } });
        // Setting the start values may leave undo steps of its own; clearing them lets the tests
        // count from zero.
        undo().clearUndoHistory();

        screen = std::make_unique<Screen> (processor);
        screen->setBounds (0, 0, 732, 536); // the body left of the output strip at the design size
        screen->setPlotArea ({ 22, 10, 696, 188 });
        // Without a window the screen cannot move the real pointer: the test's goes where it is put.
        screen->movePointerTo = [this] (juce::Point<float> to) { pointer = to; };
    }

    juce::AudioProcessorValueTreeState& state() { return processor.getValueTreeState(); }
    juce::UndoManager& undo() { return processor.getUndoManager(); }
    // Counts only what can still be undone, so an undo() takes one off and tests that undo after
    // each case can expect 1 again.
    int undoSteps() { return undo().getUndoDescriptions().size(); }

    using Values = std::initializer_list<std::pair<const char*, float>>;

    /** Moves parameters as controls would, so that the tree undo restores from knows the values. */
    void moveTo (Values values)
    {
        for (const auto& [id, value] : values)
        {
            auto& p = *state().getParameter (id);
            p.beginChangeGesture();
            // The parameter takes normalised values from 0 to 1, so the plain value, such as 2.2
            // seconds, is converted first.
            p.setValueNotifyingHost (p.convertTo0to1 (value));
            p.endChangeGesture();
        }
    }

    /** Moves parameters, then lets a display frame pass. */
    void set (Values values)
    {
        moveTo (values);
        // Without the refresh the screen would still hold the curve of the old values.
        screen->refresh();
    }

    // Passes on pressedAt as the place where the button went down, so press() or doubleClick() has
    // to set it before the events that depend on it.
    juce::MouseEvent event (juce::Point<float> at, Mods mods, int clicks = 1)
    {
        return tundra::mouseEventAt (*screen, at, mods, clicks, pressedAt);
    }

    // Starts from where the item is now, not from a fixed point, since items move with their
    // values and the time axis. The move before the press gives the screen its hover, as a real
    // mouse would.
    void press (int item, Mods mods = left)
    {
        pointer = pressedAt = screen->itemPosition (item);
        screen->mouseMove (event (pointer, {}));
        screen->mouseDown (event (pointer, mods));
    }

    /** Moves the pressed pointer by the given steps, a display frame after each. */
    void moveBy (juce::Point<float> step, int steps, Mods mods = left, const std::function<void()>& afterEachStep = {})
    {
        for (int i = 0; i < steps; ++i)
        {
            // Adds to the pointer's present place, which the screen may have changed through
            // movePointerTo during the last step. Working from pressedAt instead would undo that.
            pointer += step;
            screen->mouseDrag (event (pointer, mods));
            screen->refresh();
            if (afterEachStep)
                afterEachStep();
        }
    }

    void release (Mods mods = left) { screen->mouseUp (event (pointer, mods)); }

    /** Presses on an item, moves by the given steps and lets go. */
    void drag (int item, juce::Point<float> step, int steps, Mods mods = left)
    {
        press (item, mods);
        // A failed ASSERT leaves only this helper, not the test that called it, so the test's own
        // checks still run afterwards.
        ASSERT_EQ (screen->getDragItem(), item);
        moveBy (step, steps, mods);
        release (mods);
    }

    /** Whether a handle's ring, at its largest, lies within the plot, and its control over it. */
    ::testing::AssertionResult handleInPlot (int item)
    {
        const auto centre = screen->itemPosition (item);
        // A square of 32 pixels stands for the largest ring, so the centre has to keep 16 pixels
        // from each edge of the plot.
        const auto ring = juce::Rectangle<float> (32.0f, 32.0f).withCentre (centre);
        if (! screen->getPlotArea().toFloat().contains (ring))
            return ::testing::AssertionFailure()
                   << "handle at " << centre.toString() << ", axis " << screen->getTimeAxisTop() << " s";
        if (! screen->getItemControl (item).getBounds().toFloat().contains (centre))
            return ::testing::AssertionFailure()
                   << "its control is at " << screen->getItemControl (item).getBounds().toString();
        return ::testing::AssertionSuccess();
    }

    // Sends the events in the order JUCE does, with the double click after the second release. The
    // screen therefore sees two complete presses first, and neither may leave an undo step of its
    // own.
    void doubleClick (juce::Point<float> at)
    {
        pressedAt = at;
        screen->mouseDown (event (at, left));
        screen->mouseUp (event (at, left));
        screen->mouseDown (event (at, left, 2));
        screen->mouseUp (event (at, left, 2));
        screen->mouseDoubleClick (event (at, left, 2));
    }

    /** What a drag moves: a handle's time, or a cut line's position on the log-frequency axis. */
    double dragged (int item)
    {
        screen->refresh();
        // The logarithm makes equal distances on the axis equal differences in the result, so two
        // drags can be compared as a ratio.
        if (item == Screen::lowCutLine || item == Screen::highCutLine)
            return std::log (plainValue (state(), item == Screen::lowCutLine ? "lowCut" : "highCut"));
        // Indexed by the item's number: the low, middle and high handles are 0, 1 and 2, each with
        // the frequency it sits at.
        static constexpr double frequencies[] { 80.0, 1000.0, 9000.0 };
        return screen->getModel().reverbTimeAt (frequencies[item]);
    }

    ember::EmberProcessor processor;
    std::unique_ptr<Screen> screen;
    juce::Point<float> pressedAt, pointer;
};

//==============================================================================
TEST_F (EmberScreenTest, TheAxisKeepsTheCurveWithinFourFifthsAndReaches120SecondsBeyond64)
{
    struct Case
    {
        float decay, lowDecay, highDecay, expectedTop;
    };
    // In the last case 20 s x 4 is 80 s at the low end. An axis of 80 s would hold only 4/5 of
    // that, 64 s, within its limit, so the axis goes on to 120.
    for (const auto& c : { Case { 0.1f, 1.0f, 1.0f, 0.4f }, Case { 2.2f, 1.2f, 0.5f, 4.0f },
                           Case { 20.0f, 1.0f, 1.0f, 40.0f }, Case { 20.0f, 4.0f, 1.5f, 120.0f } })
    {
        set ({ { "decay", c.decay }, { "lowDecay", c.lowDecay }, { "highDecay", c.highDecay } });
        EXPECT_EQ (screen->getTimeAxisTop(), c.expectedTop)
            << c.decay << " s, low x" << c.lowDecay << ", high x" << c.highDecay;
    }
    // The model is still that of the last case in the loop.
    EXPECT_GT (screen->getModel().reverbTimeAt (40.0), 64.0) << "the longest case is beyond what 80 s holds";
}

TEST_F (EmberScreenTest, NoBandIsShownShorterThanTheLongestLoopAllows)
{
    // 0.1 s caps the network at size 1: its longest loop is 73.9 ms of line, 8.5 ms of allpasses
    // and the modulation's centre, 82.8 ms in all, so nothing is shown below 0.7 x 82.8 + 80 ms.
    set ({ { "decay", 0.1f }, { "size", 100.0f }, { "lowDecay", 0.25f }, { "highDecay", 0.1f } });
    const auto& model = screen->getModel();
    // 0.7 x 82.8 + 80 is 137.96 ms, which is 0.138 s. The decay of 0.1 s is already below that,
    // and the multipliers of 0.25 and 0.1 only shorten it, so each frequency below has to land
    // exactly on the floor.
    EXPECT_NEAR (model.floor, 0.138, 0.0005);
    for (const auto frequency : { 20.0, 125.0, 1000.0, 6000.0, 20000.0 })
        EXPECT_EQ (model.reverbTimeAt (frequency), model.floor) << frequency << " Hz";
}

TEST_F (EmberScreenTest, BeforeTheProcessorKnowsItsRateTheCurveIsDrawnFor48kHz)
{
    ember::EmberProcessor unprepared;
    ASSERT_EQ (unprepared.getSampleRate(), 0.0);
    setPlainValue (unprepared.getValueTreeState(), "highDecay", 0.1f); // the highs show the rate most
    const Screen unpreparedScreen (unprepared);
    // A copy of the screen's own snapshot with only the rate replaced, so that a difference
    // between the two curves can come from nothing but the rate. Both go through the same
    // calculation, hence the exact comparison.
    auto at48k = unpreparedScreen.getSnapshot();
    at48k.sampleRate = 48000.0f;
    for (const auto frequency : { 125.0, 6000.0, 15000.0 })
        EXPECT_EQ (unpreparedScreen.getModel().reverbTimeAt (frequency),
                   ember::buildDecayModel (at48k).reverbTimeAt (frequency));
}

TEST_F (EmberScreenTest, StyleSizeOrModulationAloneChangeTheCurve)
{
    const std::pair<const char*, float> changes[] { { "style", 4.0f }, { "size", 90.0f }, { "modulation", 100.0f } };
    for (const auto& [id, value] : changes)
    {
        // Read again for each change, because the changes pile up: size is altered with the new
        // style still set, and modulation with both.
        const auto before = screen->getModel().lines[1].loopSeconds;
        set ({ { id, value } });
        EXPECT_NE (screen->getModel().lines[1].loopSeconds, before) << id;
    }
}

//==============================================================================
TEST_F (EmberScreenTest, OneDragOfMReachesEitherEndOfDecayWithinTheScreensHeightAndKeepsItInThePlot)
{
    struct Case
    {
        float step, end, axisAfterRelease;
    };
    for (const auto& c : { Case { -6.0f, 20.0f, 40.0f }, Case { 6.0f, 0.1f, 0.4f } })
    {
        // The undo at the end of the first case puts M back at its start, so both directions begin
        // from the same place.
        press (Screen::midHandle);
        // Minus one means that the end has not been reached, so a drag that falls short fails the
        // check for more than 0. Only the first arrival is kept, as the value stays at its end for
        // the rest of the 600 pixels.
        float travel = 0.0f, travelToEnd = -1.0f;
        moveBy ({ 0.0f, c.step }, 100, left,
                [&]
                {
                    travel += std::abs (c.step);
                    EXPECT_TRUE (handleInPlot (Screen::midHandle)) << "at " << plainValue (state(), "decay") << " s";
                    if (travelToEnd < 0.0f && plainValue (state(), "decay") == c.end)
                        travelToEnd = travel;
                });
        release();
        EXPECT_EQ (plainValue (state(), "decay"), c.end);
        EXPECT_GT (travelToEnd, 0.0f);
        EXPECT_LT (travelToEnd, 418.0f) << "the screen's height above M at rest";
        EXPECT_EQ (screen->getTimeAxisTop(), c.axisAfterRelease);
        EXPECT_EQ (undoSteps(), 1);
        undo().undo();
        screen->refresh();
    }
}

TEST_F (EmberScreenTest, OneDragOfLOrHSweepsItsWholeRangeAndTheTimeNeverFallsAsTheValueRises)
{
    struct Case
    {
        int item;
        const char* id;
        float minimum, maximum;
        double frequency;
    };
    for (const auto& c : { Case { Screen::lowHandle, "lowDecay", 0.25f, 4.0f, 80.0 },
                           Case { Screen::highHandle, "highDecay", 0.1f, 1.5f, 9000.0 } })
    {
        std::vector<std::pair<float, double>> path; // the value and the time at the handle, step by step
        // Called after each step, so the handle is checked all along the way and not just where it
        // stops.
        const auto record = [&]
        {
            EXPECT_TRUE (handleInPlot (c.item)) << c.id << " " << plainValue (state(), c.id);
            path.emplace_back (plainValue (state(), c.id), screen->getModel().reverbTimeAt (c.frequency));
        };
        press (c.item);
        // 400 pixels down reach the minimum, then 1000 up cross the whole range without letting
        // go. The long way past the end shows that the value stops there.
        moveBy ({ 0.0f, 5.0f }, 80, left, record);
        const auto lowest = plainValue (state(), c.id);
        moveBy ({ 0.0f, -5.0f }, 200, left, record);
        release();

        EXPECT_EQ (lowest, c.minimum) << c.id;
        EXPECT_EQ (plainValue (state(), c.id), c.maximum) << c.id;
        for (size_t i = 1; i < path.size(); ++i)
        {
            // Steps where the value fell or stood still prove nothing and are passed over. Equal
            // times are accepted, since the floor can hold the time level while the value rises.
            if (path[i].first > path[i - 1].first)
            {
                EXPECT_GE (path[i].second, path[i - 1].second)
                    << c.id << " from " << path[i - 1].first << " to " << path[i].first;
            }
        }
        EXPECT_EQ (undoSteps(), 1) << c.id;
        undo().undo();
        screen->refresh();
    }
}

TEST_F (EmberScreenTest, DraggingLOrHToEitherEndKeepsTheWholeCurveInViewAndLetsGoUnderThePointer)
{
    struct Case
    {
        int item;
        const char* id;
        float step, end;
    };
    // Steps of a pixel, so that where the value stops at its end the pointer is within a pixel of it.
    for (const auto& c :
         { Case { Screen::lowHandle, "lowDecay", 1.0f, 0.25f }, Case { Screen::lowHandle, "lowDecay", -1.0f, 4.0f },
           Case { Screen::highHandle, "highDecay", 1.0f, 0.1f },
           Case { Screen::highHandle, "highDecay", -1.0f, 1.5f } })
    {
        press (c.item);
        std::string firstOutOfPlot;
        // Stops as soon as the value reaches its end, so that the pointer has not run on past the
        // handle; 600 steps are a bound in case it never gets there.
        for (int step = 0; step < 600 && plainValue (state(), c.id) != c.end; ++step)
        {
            moveBy ({ 0.0f, c.step }, 1);
            // A change to one band can alter the axis and so move the other handles, which is why
            // all three are checked. Only the first failure is kept, to report one line and not
            // hundreds.
            for (const auto item : { Screen::lowHandle, Screen::midHandle, Screen::highHandle })
                if (const auto inPlot = handleInPlot (item); ! inPlot && firstOutOfPlot.empty())
                    firstOutOfPlot = "item " + std::to_string (item) + " at "
                                     + std::to_string (plainValue (state(), c.id)) + ": " + inPlot.message();
        }
        EXPECT_EQ (firstOutOfPlot, "") << c.id << " towards " << c.end;
        EXPECT_EQ (plainValue (state(), c.id), c.end);
        const auto axisAtTheEnd = screen->getTimeAxisTop();
        release();
        screen->refresh();
        // Letting go may fit the axis anew and so move the handle. The pointer has to be taken
        // along, or the next press would miss.
        EXPECT_NEAR (screen->itemPosition (c.item).y, pointer.y, 1.0f)
            << c.id << " let go at " << c.end << ", the axis from " << axisAtTheEnd << " s to "
            << screen->getTimeAxisTop() << " s";
        undo().undo();
        screen->refresh();
    }
}

TEST_F (EmberScreenTest, AfterADragTheAxisHoldsUntilTheCurveChangesByOtherMeans)
{
    drag (Screen::midHandle, { 0.0f, 2.0f }, 25); // M to about 0.9 s: a fit of the curve would be 2 s
    // Makes sure that a fresh fit would give another axis than the one held; if both were 4 s, the
    // next check would prove nothing.
    ASSERT_EQ (ember::chooseTimeAxisTop (screen->getModel()), 2.0f);
    EXPECT_EQ (screen->getTimeAxisTop(), 4.0f);

    drag (Screen::lowCutLine, { 10.0f, 0.0f }, 3);
    set ({ { "highCut", 8000.0f }, { "freeze", 1.0f } });
    EXPECT_EQ (screen->getTimeAxisTop(), 4.0f) << "the cuts and freeze leave the curve as it is";

    // Size does change the curve, so the held axis is given up and fitted again, from 4 s to 2 s.
    set ({ { "size", 60.0f } });
    EXPECT_EQ (screen->getTimeAxisTop(), ember::chooseTimeAxisTop (screen->getModel()));
    EXPECT_EQ (screen->getTimeAxisTop(), 2.0f);
}

TEST_F (EmberScreenTest, ARightClickOnAnItemChangesNothingAndOpensNoGesture)
{
    GestureCounter counter;
    for (const auto& [item, id] : itemIds)
        state().getParameter (id)->addListener (&counter);
    // The whole state as text catches a change to a parameter the test does not name.
    const auto before = state().copyState().toXmlString();

    for (const auto& [item, id] : itemIds)
    {
        press (item, right);
        EXPECT_EQ (screen->getDragItem(), Screen::none) << id;
        moveBy ({ 7.0f, -7.0f }, 5, right);
        release (right);
        screen->mouseDoubleClick (event (pointer, right, 2));
    }
    EXPECT_EQ (state().copyState().toXmlString(), before);
    EXPECT_EQ (counter.gestures, 0);
    EXPECT_EQ (undoSteps(), 0);
    // The processor outlives the local counter, so the counter is taken off before it goes out of
    // scope.
    for (const auto& [item, id] : itemIds)
        state().getParameter (id)->removeListener (&counter);
}

TEST_F (EmberScreenTest, EveryDragIsOneUndoStepBackToWhereItBegan)
{
    for (const auto& [item, id] : itemIds)
    {
        // A short drag one way, 4 x 3 = 12 pixels, and a longer one the other way, 4 x 7 = 28. The
        // undo after each brings the history back to empty, so the next can expect one step again.
        for (const auto distance : { 3.0f, -7.0f })
        {
            const auto start = plainValue (state(), id);
            drag (item,
                  item == Screen::lowCutLine || item == Screen::highCutLine ? juce::Point (distance, 0.0f)
                                                                            : juce::Point (0.0f, distance),
                  4);
            ASSERT_NE (plainValue (state(), id), start) << id;
            EXPECT_EQ (undoSteps(), 1) << id;
            undo().undo();
            EXPECT_FLOAT_EQ (plainValue (state(), id), start) << id << ", " << distance << " pixels a step";
        }
    }
}

TEST_F (EmberScreenTest, WithShiftTheSameMovementGoesAFractionAsFar)
{
    struct Case
    {
        int item;
        juce::Point<float> step;
    };
    // Short drags, so that the time axis stays put.
    for (const auto& c : { Case { Screen::lowHandle, { 0.0f, -4.0f } }, Case { Screen::midHandle, { 0.0f, 6.0f } },
                           Case { Screen::highHandle, { 0.0f, -3.0f } }, Case { Screen::lowCutLine, { 8.0f, 0.0f } },
                           Case { Screen::highCutLine, { -8.0f, 0.0f } } })
    {
        const auto start = dragged (c.item);
        drag (c.item, c.step, 5);
        const auto full = dragged (c.item) - start;
        undo().undo();
        // The second drag can only be compared with the first if it starts from the same value, so
        // a failed undo ends the test here.
        ASSERT_NEAR (dragged (c.item), start, 1.0e-5);

        drag (c.item, c.step, 5, leftShift);
        const auto fine = dragged (c.item) - start;
        undo().undo();
        // For M the full drag is 5 x 6 = 30 pixels, so with Shift it should move as if by 4.5.
        EXPECT_NEAR (fine / full, 0.15, 1.0e-4) << "item " << c.item;
    }
}

TEST_F (EmberScreenTest, CutLinesStopAtTheEndsOfTheirRanges)
{
    struct Case
    {
        int item;
        float step;
        const char* id;
        float end;
    };
    for (const auto& c :
         { Case { Screen::lowCutLine, -40.0f, "lowCut", 20.0f }, Case { Screen::lowCutLine, 40.0f, "lowCut", 1000.0f },
           Case { Screen::highCutLine, -40.0f, "highCut", 1000.0f },
           Case { Screen::highCutLine, 40.0f, "highCut", 20000.0f } })
    {
        // 30 steps of 40 pixels make 1200, more than the plot's width of 696, so the end is
        // reached from anywhere.
        drag (c.item, { c.step, 0.0f }, 30);
        EXPECT_FLOAT_EQ (plainValue (state(), c.id), c.end) << c.id;
        EXPECT_EQ (undoSteps(), 1);
        undo().undo();
    }
}

TEST_F (EmberScreenTest, TwoCutLinesAtOneFrequencyAreTakenAsTheLowCut)
{
    // 1000 Hz is the top of the low cut's range and the bottom of the high cut's, so it is the one
    // place where the lines can meet.
    set ({ { "lowCut", 1000.0f }, { "highCut", 1000.0f } });
    for (const auto dx : { -3.0f, 0.0f, 3.0f })
    {
        screen->mouseMove (event (screen->itemPosition (Screen::highCutLine).translated (dx, 0.0f), {}));
        EXPECT_EQ (screen->getHoverItem(), Screen::lowCutLine) << dx;
    }
    // Goes left because the low cut is at its maximum and could not move to the right.
    drag (Screen::lowCutLine, { -10.0f, 0.0f }, 3); // pressed where the high cut line is too
    EXPECT_LT (plainValue (state(), "lowCut"), 1000.0f);
    EXPECT_EQ (plainValue (state(), "highCut"), 1000.0f);
}

TEST_F (EmberScreenTest, DoubleClickRestoresTheDefaultAsOneStep)
{
    struct Case
    {
        int item;
        const char* id;
        float moved, defaultValue;
    };
    for (const auto& c :
         { Case { Screen::midHandle, "decay", 7.0f, 2.2f }, Case { Screen::lowCutLine, "lowCut", 400.0f, 120.0f } })
    {
        set ({ { c.id, c.moved } });
        // Removes the step made by moving the value away, leaving only what the double click adds.
        undo().clearUndoHistory();
        doubleClick (screen->itemPosition (c.item));
        EXPECT_FLOAT_EQ (plainValue (state(), c.id), c.defaultValue) << c.id;
        EXPECT_EQ (undoSteps(), 1) << c.id;
    }
}

TEST_F (EmberScreenTest, FreezeHidesTheHandlesButTheCutLinesStillMove)
{
    // The brightest pixel around the top of M's ring.
    const auto ring = screen->itemPosition (Screen::midHandle).translated (0.0f, -13.0f).roundToInt();
    // The place is captured before freeze is set, so both pictures are read at the same pixels.
    const auto ringBrightness = [this, ring]
    {
        // At scale 1 a pixel of the picture is a pixel of the screen, so the ring's position can
        // be used as it is.
        const auto picture = tundra::snapshot (*screen, 1.0f);
        float brightest = 0.0f;
        // One row either side allows for the rounding of the ring's position.
        for (int dy = -1; dy <= 1; ++dy)
            brightest = std::max (brightest, picture.getPixelAt (ring.x, ring.y + dy).getBrightness());
        return brightest;
    };
    EXPECT_GT (ringBrightness(), 0.5f);

    set ({ { "freeze", 1.0f } });
    undo().clearUndoHistory();
    EXPECT_LT (ringBrightness(), 0.2f);
    for (const auto item : { Screen::lowHandle, Screen::midHandle, Screen::highHandle })
    {
        screen->mouseMove (event (screen->itemPosition (item), {}));
        EXPECT_EQ (screen->getHoverItem(), Screen::none) << "item " << item;
        EXPECT_FALSE (screen->getItemControl (item).isEnabled()) << "item " << item;
        // Called directly, past the disabled state, so the control itself has to refuse the key;
        // returning false leaves it for others to handle.
        EXPECT_FALSE (screen->getItemControl (item).keyPressed (juce::KeyPress (juce::KeyPress::upKey)))
            << "item " << item;
    }
    EXPECT_EQ (undoSteps(), 0);

    drag (Screen::lowCutLine, { 10.0f, 0.0f }, 3);
    EXPECT_GT (plainValue (state(), "lowCut"), 120.0f);
}
//==============================================================================
TEST_F (EmberScreenTest, EachItemIsASliderForScreenReadersOverItsItem)
{
    const char* const titles[] { "Low Decay handle (L)", "Decay handle (M)", "High Decay handle (H)", "Low Cut line",
                                 "High Cut line" };
    for (const auto& [item, id] : itemIds)
    {
        // A cast to a reference throws if the type is wrong, so the test stops here and does not
        // go on with a null pointer.
        auto& control = dynamic_cast<ember::EmberScreenItem&> (screen->getItemControl (item));
        auto& parameter = *state().getParameter (id);
        EXPECT_TRUE (control.getWantsKeyboardFocus()) << id;
        EXPECT_TRUE (control.getBounds().toFloat().contains (screen->itemPosition (item))) << id;

        const auto handler = control.createAccessibilityHandler();
        EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider) << id;
        EXPECT_EQ (handler->getTitle(), titles[item]);
        EXPECT_FALSE (handler->getDescription().isEmpty()) << id;
        EXPECT_EQ (handler->getDescription(), atlas::helpOf (control)) << id;
        screen->mouseMove (event (screen->itemPosition (item), {}));
        EXPECT_EQ (atlas::helpOf (*screen), atlas::helpOf (control)) << id << ": the footer says the same on hover";

        auto* value = handler->getValueInterface();
        ASSERT_NE (value, nullptr) << id;
        EXPECT_FALSE (value->isReadOnly());
        EXPECT_EQ (value->getCurrentValueAsString(), parameter.getCurrentValueAsText()) << id;
        // The number offered to a screen reader is the normalised one from 0 to 1, while the
        // string above carries the unit the user knows.
        EXPECT_EQ (value->getCurrentValue(), parameter.getValue()) << id;

        // Set as a number and as text, each one undo step; the control follows its item.
        const auto start = parameter.getValue();
        value->setValue (0.8);
        EXPECT_FLOAT_EQ (parameter.getValue(), 0.8f) << id;
        EXPECT_EQ (undoSteps(), 1) << id;
        screen->refresh();
        EXPECT_TRUE (control.getBounds().toFloat().contains (screen->itemPosition (item))) << id << " at 0.8";

        // Takes the text the parameter itself writes for 0.3 and reads it back. The result is
        // compared as text because rounding for display can lose digits of the value.
        const auto text = parameter.getText (0.3f, 0);
        value->setValueAsString (text);
        EXPECT_EQ (parameter.getCurrentValueAsText(), text) << id;
        EXPECT_EQ (undoSteps(), 2) << id;
        // Two undos, one for the number and one for the text, return to the start.
        undo().undo();
        undo().undo();
        EXPECT_FLOAT_EQ (parameter.getValue(), start) << id;
        undo().clearUndoHistory();
        screen->refresh();
    }
}

TEST_F (EmberScreenTest, KeysOnAnItemStepOrJumpItsValueOneUndoStepEach)
{
    using Key = juce::KeyPress;
    for (const auto& [item, id] : itemIds)
    {
        auto& parameter = *state().getParameter (id);
        const auto defaultValue = parameter.getDefaultValue();
        constexpr float start = 0.37f;
        // If the default were 0.37 as well, Delete would change nothing and could not make its
        // undo step.
        ASSERT_NE (defaultValue, start) << id;

        struct Case
        {
            const char* name;
            Key key;
            float lo, hi; // where the normalised value lands, moved by (relative) or at
            bool relative;
        };
        // Relative cases give the distance moved: Up from 0.37 has to land between 0.38 and 0.42.
        // Ranges leave the exact step open, but Shift+Up may go no further than the least that Up
        // must go.
        const Case cases[] {
            { "Up", Key (Key::upKey), 0.01f, 0.05f, true },
            { "Down", Key (Key::downKey), -0.05f, -0.01f, true },
            { "Shift+Up", Key (Key::upKey, Mods::shiftModifier, 0), 0.001f, 0.01f, true },
            { "PageUp", Key (Key::pageUpKey), 0.05f, 0.25f, true },
            { "Home", Key (Key::homeKey), 0.0f, 0.0f, false },
            { "End", Key (Key::endKey), 1.0f, 1.0f, false },
            { "Delete", Key (Key::deleteKey), defaultValue, defaultValue, false },
        };
        for (const auto& c : cases)
        {
            moveTo ({ { id, parameter.convertFrom0to1 (start) } });
            undo().clearUndoHistory();
            EXPECT_TRUE (screen->getItemControl (item).keyPressed (c.key)) << id << " " << c.name;
            // Taking off the start turns the result into a distance for the relative cases; the
            // others are compared as they are.
            const auto landed = parameter.getValue() - (c.relative ? start : 0.0f);
            EXPECT_GE (landed, c.lo - 1.0e-6f) << id << " " << c.name;
            EXPECT_LE (landed, c.hi + 1.0e-6f) << id << " " << c.name;
            EXPECT_EQ (undoSteps(), 1) << id << " " << c.name;
        }
    }
}
using EmberScreenInEditor = tundra::test::OpenEditor;

TEST_F (EmberScreenInEditor, PressingAnItemLeavesTheKeyboardWhereItWas)
{
    // Taken before the first click, so each item is compared with the same starting focus and not
    // with what the previous click left.
    auto* before = focused();
    for (const auto& [item, id] : itemIds)
    {
        click (editor->getScreen().getItemControl (item));
        EXPECT_EQ (focused(), before) << id;
    }
    // A click that does not move the pointer must not count as a change of value.
    EXPECT_EQ (undoSteps(), 0);
}
} // namespace
