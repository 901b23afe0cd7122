// The decay screen: its time axis and floor, and the handles and cut lines under the mouse.
#include "atlas/gui/Palette.h"
#include "ember/dsp/EmberProcessor.h"
#include "ember/gui/EmberScreen.h"
#include "gallery/Gallery.h"
#include "tests/support/ParameterAccess.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using tundra::test::plainValue;
using tundra::test::setPlainValue;
using Screen = ember::EmberScreen;
using Mods = juce::ModifierKeys;

const Mods left { Mods::leftButtonModifier };
const Mods leftShift { Mods::leftButtonModifier | Mods::shiftModifier };

class EmberScreenTest : public ::testing::Test
{
protected:
    EmberScreenTest()
    {
        atlas::applySkin (atlas::Skin::onyx, {});
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        moveTo ({ { "decay", 2.2f }, { "lowDecay", 1.2f }, { "highDecay", 0.5f }, { "lowCut", 120.0f }, { "highCut", 12000.0f } });
        undo().clearUndoHistory();

        screen = std::make_unique<Screen> (processor);
        screen->setBounds (0, 0, 732, 536); // the body left of the output strip at the design size
        screen->setPlotArea ({ 22, 10, 696, 188 });
    }

    juce::AudioProcessorValueTreeState& state() { return processor.getValueTreeState(); }
    juce::UndoManager& undo() { return processor.getUndoManager(); }
    int undoSteps() { return undo().getUndoDescriptions().size(); }

    using Values = std::initializer_list<std::pair<const char*, float>>;

    /** Moves parameters as controls would, so that the tree undo restores from knows the values. */
    void moveTo (Values values)
    {
        for (const auto& [id, value] : values)
        {
            auto& p = *state().getParameter (id);
            p.beginChangeGesture();
            p.setValueNotifyingHost (p.convertTo0to1 (value));
            p.endChangeGesture();
        }
    }

    /** Moves parameters, then lets a display frame pass. */
    void set (Values values)
    {
        moveTo (values);
        screen->refresh();
    }

    juce::MouseEvent event (juce::Point<float> at, Mods mods, int clicks = 1)
    {
        return { juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 screen.get(), screen.get(), juce::Time::getCurrentTime(), pressedAt, juce::Time::getCurrentTime(),
                 clicks, false };
    }

    /** Presses on an item, moves by the given steps (a display frame after each) and lets go. */
    void drag (int item, juce::Point<float> step, int steps, Mods mods = left)
    {
        auto at = pressedAt = screen->itemPosition (item);
        screen->mouseMove (event (at, {}));
        screen->mouseDown (event (at, mods));
        ASSERT_EQ (screen->getDragItem(), item);
        for (int i = 0; i < steps; ++i)
        {
            at += step;
            screen->mouseDrag (event (at, mods));
            screen->refresh();
        }
        screen->mouseUp (event (at, mods));
    }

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
        if (item == Screen::lowCutLine || item == Screen::highCutLine)
            return std::log (plainValue (state(), item == Screen::lowCutLine ? "lowCut" : "highCut"));
        static constexpr double frequencies[] { 80.0, 1000.0, 9000.0 };
        return screen->getModel().reverbTimeAt (frequencies[item]);
    }

    ember::EmberProcessor processor;
    std::unique_ptr<Screen> screen;
    juce::Point<float> pressedAt;
};

//==============================================================================
TEST_F (EmberScreenTest, TheAxisKeepsTheCurveWithinFourFifthsAndReaches120SecondsBeyond64)
{
    struct Case
    {
        float decay, lowDecay, highDecay, expectedTop;
    };
    for (const auto& c : { Case { 0.1f, 1.0f, 1.0f, 0.4f }, Case { 2.2f, 1.2f, 0.5f, 4.0f }, Case { 20.0f, 1.0f, 1.0f, 40.0f },
                           Case { 20.0f, 4.0f, 1.5f, 120.0f } })
    {
        set ({ { "decay", c.decay }, { "lowDecay", c.lowDecay }, { "highDecay", c.highDecay } });
        EXPECT_EQ (screen->getTimeAxisTop(), c.expectedTop) << c.decay << " s, low x" << c.lowDecay << ", high x" << c.highDecay;
    }
    EXPECT_GT (screen->getModel().reverbTimeAt (40.0), 64.0) << "the longest case is beyond what 80 s holds";
}

TEST_F (EmberScreenTest, NoBandIsShownShorterThanTheLongestLoopAllows)
{
    // 0.1 s caps the network at size 1: its longest loop is 73.9 ms of line, 8.5 ms of allpasses
    // and the modulation's centre, 82.8 ms in all, so nothing is shown below 0.7 x 82.8 + 80 ms.
    set ({ { "decay", 0.1f }, { "size", 100.0f }, { "lowDecay", 0.25f }, { "highDecay", 0.1f } });
    const auto& model = screen->getModel();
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
    auto at48k = unpreparedScreen.getSnapshot();
    at48k.sampleRate = 48000.0f;
    for (const auto frequency : { 125.0, 6000.0, 15000.0 })
        EXPECT_EQ (unpreparedScreen.getModel().reverbTimeAt (frequency), ember::buildDecayModel (at48k).reverbTimeAt (frequency));
}

TEST_F (EmberScreenTest, StyleSizeOrModulationAloneChangeTheCurve)
{
    const std::pair<const char*, float> changes[] { { "style", 4.0f }, { "size", 90.0f }, { "modulation", 100.0f } };
    for (const auto& [id, value] : changes)
    {
        const auto before = screen->getModel().lines[1].loopSeconds;
        set ({ { id, value } });
        EXPECT_NE (screen->getModel().lines[1].loopSeconds, before) << id;
    }
}

//==============================================================================
TEST_F (EmberScreenTest, DraggingMFarUpStopsAt20SecondsAndTheAxisRescalesOnRelease)
{
    const auto axisBefore = screen->getTimeAxisTop();
    auto at = pressedAt = screen->itemPosition (Screen::midHandle);
    screen->mouseMove (event (at, {}));
    screen->mouseDown (event (at, left));
    juce::Point<float> handleAtTheTop;
    for (int i = 0; i < 60; ++i)
    {
        at.y -= 50.0f;
        screen->mouseDrag (event (at, left));
        screen->refresh();
        EXPECT_EQ (screen->getTimeAxisTop(), axisBefore) << "the axis stays put under the hand";
        if (i == 50)
            handleAtTheTop = screen->itemPosition (Screen::midHandle);
    }
    EXPECT_EQ (plainValue (state(), "decay"), 20.0f);
    EXPECT_EQ (screen->itemPosition (Screen::midHandle), handleAtTheTop) << "further up the handle stays where 20 s puts it";

    screen->mouseUp (event (at, left));
    EXPECT_EQ (screen->getTimeAxisTop(), 40.0f);
}

TEST_F (EmberScreenTest, EveryDragIsOneUndoStepBackToWhereItBegan)
{
    const std::pair<int, const char*> items[] { { Screen::lowHandle, "lowDecay" }, { Screen::midHandle, "decay" }, { Screen::highHandle, "highDecay" },
                                                { Screen::lowCutLine, "lowCut" },  { Screen::highCutLine, "highCut" } };
    for (const auto& [item, id] : items)
    {
        for (const auto distance : { 3.0f, -7.0f })
        {
            const auto start = plainValue (state(), id);
            drag (item, item == Screen::lowCutLine || item == Screen::highCutLine ? juce::Point (distance, 0.0f) : juce::Point (0.0f, distance), 4);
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
    for (const auto& c : { Case { Screen::lowHandle, { 0.0f, -4.0f } }, Case { Screen::midHandle, { 0.0f, -6.0f } },
                           Case { Screen::highHandle, { 0.0f, 3.0f } }, Case { Screen::lowCutLine, { 8.0f, 0.0f } },
                           Case { Screen::highCutLine, { -8.0f, 0.0f } } })
    {
        const auto start = dragged (c.item);
        drag (c.item, c.step, 5);
        const auto full = dragged (c.item) - start;
        undo().undo();
        ASSERT_NEAR (dragged (c.item), start, 1.0e-5);

        drag (c.item, c.step, 5, leftShift);
        const auto fine = dragged (c.item) - start;
        undo().undo();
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
    for (const auto& c : { Case { Screen::lowCutLine, -40.0f, "lowCut", 20.0f }, Case { Screen::lowCutLine, 40.0f, "lowCut", 1000.0f },
                           Case { Screen::highCutLine, -40.0f, "highCut", 1000.0f }, Case { Screen::highCutLine, 40.0f, "highCut", 20000.0f } })
    {
        drag (c.item, { c.step, 0.0f }, 30);
        EXPECT_FLOAT_EQ (plainValue (state(), c.id), c.end) << c.id;
        EXPECT_EQ (undoSteps(), 1);
        undo().undo();
    }
}

TEST_F (EmberScreenTest, TwoCutLinesAtOneFrequencyAreTakenAsTheLowCut)
{
    set ({ { "lowCut", 1000.0f }, { "highCut", 1000.0f } });
    for (const auto dx : { -3.0f, 0.0f, 3.0f })
    {
        screen->mouseMove (event (screen->itemPosition (Screen::highCutLine).translated (dx, 0.0f), {}));
        EXPECT_EQ (screen->getHoverItem(), Screen::lowCutLine) << dx;
    }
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
    for (const auto& c : { Case { Screen::midHandle, "decay", 7.0f, 2.2f }, Case { Screen::lowCutLine, "lowCut", 400.0f, 120.0f } })
    {
        set ({ { c.id, c.moved } });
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
    const auto ringBrightness = [this, ring]
    {
        const auto picture = tundra::snapshot (*screen, 1.0f);
        float brightest = 0.0f;
        for (int dy = -1; dy <= 1; ++dy)
            brightest = std::max (brightest, picture.getPixelAt (ring.x, ring.y + dy).getBrightness());
        return brightest;
    };
    EXPECT_GT (ringBrightness(), 0.5f);

    set ({ { "freeze", 1.0f } });
    EXPECT_LT (ringBrightness(), 0.2f);
    for (const auto item : { Screen::lowHandle, Screen::midHandle, Screen::highHandle })
    {
        screen->mouseMove (event (screen->itemPosition (item), {}));
        EXPECT_EQ (screen->getHoverItem(), Screen::none) << "item " << item;
    }

    drag (Screen::lowCutLine, { 10.0f, 0.0f }, 3);
    EXPECT_GT (plainValue (state(), "lowCut"), 120.0f);
}
} // namespace
