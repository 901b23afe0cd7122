/*
 * Runs the output strip without a window or an audio device. Tests add blocks to a
 * LevelMeterSource and step the strip's frames with a clock of their own; each frame collects the
 * peaks gathered since the last one and moves bars, holds, lamps and readout. A block therefore
 * shows only after the next frame. The later tests compare the areas a frame reports with what a
 * full paint draws, since a window shows only what was repainted.
 */
#include "atlas/gui/Palette.h"
#include "atlas/gui/onyx/OutputStrip.h"
#include "atlas/processor/LevelMeterSource.h"
#include "tools/common/MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
/** Paints in one skin and gives the process-wide palette back afterwards. */
struct SkinScope
{
    explicit SkinScope (atlas::Skin skin) { atlas::applySkin (skin, saved.accent); }
    ~SkinScope() { atlas::palette() = saved; }
    // Members are initialised before the constructor's body runs, so this copy holds the palette
    // as it was before applySkin() changed it.
    const atlas::Palette saved = atlas::palette();
};

// At 15 dB a second a bar falls 0.75 dB in one such frame, and 20 frames make a second.
constexpr double frame = 0.05; // seconds between the frames the tests step

class OutputStripTest : public ::testing::Test
{
protected:
    // The fixed pixel positions in the tests, such as the lamps at (37, 68) and (57, 68), hold for
    // this size.
    OutputStripTest() { strip.setSize (96, 400); }

    /** One block whose channels peak at the given linear gains. */
    void play (std::vector<float> peaks)
    {
        juce::AudioBuffer<float> block ((int) peaks.size(), 64);
        block.clear();
        // One negative sample in a silent block: the peak has to come from the magnitude, not from
        // the largest value.
        for (int c = 0; c < (int) peaks.size(); ++c)
            block.setSample (c, 10, -peaks[(size_t) c]);
        source.add (block);
    }

    /** Steps the strip's display frames, `frame` seconds apart. */
    void step (int frames = 1)
    {
        // The clock carries on from one call to the next, so the time between two checks is the
        // sum of the steps between them.
        for (int i = 0; i < frames; ++i)
            strip.onFrame (now += frame);
    }

    // Calls the handler directly, with the left button at the centre of the strip.
    void clickStrip()
    {
        strip.mouseDown (tundra::mouseEventAt (strip, { 48.0f, 200.0f },
                                               juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    }

    // This is a reference to the strip's own state, which the next frame changes. A test that
    // needs an earlier value has to copy it first.
    const atlas::onyx::OutputStrip::Channel& ch (int c) const { return strip.getChannel (c); }

    // Declared before the strip, which refers to it: members are built in this order and destroyed
    // in reverse.
    atlas::LevelMeterSource source;
    atlas::onyx::OutputStrip strip { source, std::vector<juce::Component*>(), "Peak" };
    double now = 100.0;
};

// This sign is not the ASCII hyphen, so a negative readout cannot be mistaken for the "-" shown
// without a signal. CharPointer_UTF8 is needed because the bytes are not ASCII.
const auto minus = juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92"));
const float halfDb = 20.0f * std::log10 (0.5f); // -6.02 dB

TEST_F (OutputStripTest, ScaleSpreadsTheUpperTwentyFourDecibels)
{
    const auto well = strip.getBarWell();
    // The scale stops 4.8 pixels short of each end of the well, which takes 9.6 from its height.
    const auto top = well.getY() + 4.8f, usable = well.getHeight() - 9.6f;
    // The top 24 dB take 62 percent of the height and the 36 dB below them the other 38. So -42
    // dB, halfway down the lower part, lies at 0.62 + 0.19 = 0.81. Values above 0 or below -60 dB
    // stay at the ends.
    const std::pair<float, float> cases[] { { 0.0f, 0.0f },   { -12.0f, 0.31f }, { -24.0f, 0.62f }, { -42.0f, 0.81f },
                                            { -60.0f, 1.0f }, { 6.0f, 0.0f },    { -90.0f, 1.0f },  { -120.0f, 1.0f } };
    for (const auto& [db, fraction] : cases)
        EXPECT_NEAR (strip.dbToY (db), top + usable * fraction, 1.0e-3f) << db << " dB";
    EXPECT_NEAR (strip.dbToY (-60.0f), well.getBottom() - 4.8f, 1.0e-3f);
}

TEST_F (OutputStripTest, LevelJumpsToAPeakAndFallsAtFifteenDecibelsPerSecond)
{
    play ({ 0.5f, 0.25f });
    step();
    EXPECT_NEAR (ch (0).level, halfDb, 1.0e-4f);
    EXPECT_NEAR (ch (1).level, 2.0f * halfDb, 1.0e-4f);

    step (20); // one second of silence
    EXPECT_NEAR (ch (0).level, halfDb - 15.0f, 1.0e-3f);
    EXPECT_NEAR (ch (1).level, 2.0f * halfDb - 15.0f, 1.0e-3f);

    // Ten seconds would take off 150 dB, so the bar has to stop at the floor, and the comparison
    // can be exact.
    step (200);
    EXPECT_EQ (ch (0).level, -120.0f);
}

TEST_F (OutputStripTest, HoldStaysOneAndAHalfSecondsThenDropsToTheLevel)
{
    play ({ 0.5f, 0.5f });
    step();
    step (28); // 1.4 s
    EXPECT_NEAR (ch (0).hold, halfDb, 1.0e-4f);

    step (4); // 1.6 s: dropped to where the level was then, and stays there
    // The hold drops about 1.5 s after the peak, when the bar has fallen some 22.5 dB, to about
    // -28.5 dB. It does not follow the bar from there.
    EXPECT_LT (ch (0).hold, halfDb - 20.0f);
    EXPECT_GE (ch (0).hold, ch (0).level);
    const auto dropped = ch (0).hold;
    step (20);
    EXPECT_EQ (ch (0).hold, dropped);
    EXPECT_LT (ch (0).level, dropped - 10.0f);

    // This peak is -80 dB, far under the dropped hold of about -28.5 dB.
    play ({ 1.0e-4f, 1.0e-4f }); // below the hold: it keeps it
    step();
    EXPECT_EQ (ch (0).hold, dropped);
    play ({ 0.9f, 0.9f }); // above it: replaced at once
    step();
    EXPECT_NEAR (ch (0).hold, 20.0f * std::log10 (0.9f), 1.0e-4f);
}

TEST_F (OutputStripTest, ClipLampLatchesFromMinusAThousandthOfADecibel)
{
    // The limit is -0.001 dB rather than full scale: a peak of -0.0005 dB lights the lamp and one
    // of -0.01 dB does not.
    const std::pair<float, bool> cases[] { { 1.0f, true },
                                           { 1.5f, true },
                                           { std::pow (10.0f, -0.0005f / 20.0f), true },
                                           { std::pow (10.0f, -0.01f / 20.0f), false },
                                           { 0.5f, false } };
    for (const auto& [peak, latches] : cases)
    {
        // Clears the lamp and the maximum that the case before left behind.
        clickStrip();
        play ({ peak, 0.1f });
        step();
        EXPECT_EQ (ch (0).clip, latches) << peak;
        EXPECT_FALSE (ch (1).clip) << peak;
        EXPECT_EQ (strip.getMaxPeak() >= -0.001f, latches) << peak;
        // Ten seconds bring the bar down to the floor, so the lamp cannot depend on the current
        // level.
        step (200); // the lamp stays lit after the level has gone
        EXPECT_EQ (ch (0).clip, latches) << peak;
    }
}

TEST_F (OutputStripTest, MonoSourceDrivesBothBars)
{
    // The block has one channel, and the second bar must show it as well.
    play ({ 1.0f });
    step();
    play ({ 0.5f });
    step (3);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_TRUE (ch (c).clip) << c;
        EXPECT_NEAR (ch (c).hold, 0.0f, 1.0e-4f) << c;
        EXPECT_EQ (ch (c).level, ch (0).level);
    }
    // After the peak of 0 dB three frames take off 3 * 0.75 = 2.25 dB. The bar is at -2.25 dB,
    // still above the new block's -6.02 dB.
    EXPECT_GT (ch (1).level, -6.5f);
}

TEST_F (OutputStripTest, ReadoutText)
{
    // Up to and including -100 dB the text is a lone dash; above that it has one decimal, so 2.36
    // becomes "2.4".
    const std::pair<float, juce::String> cases[] {
        { -100.0f, "-" },          { -150.0f, "-" }, { -99.9f, minus + "99.9" },
        { -6.02f, minus + "6.0" }, { 0.0f, "0.0" },  { 2.36f, "2.4" }
    };
    for (const auto& [db, text] : cases)
    {
        // The value is copied into the lambda because the strip keeps the function after this pass
        // of the loop has ended.
        strip.readout = [value = db] { return value; };
        // The text changes with a frame, not when the function is set.
        step();
        EXPECT_EQ (strip.readoutText(), text) << db;
    }
}

TEST_F (OutputStripTest, AScreenReaderHearsTheUnitOrThatThereIsNoSignal)
{
    // The spoken text has a plain hyphen and the unit, unlike the drawn readout, and says "No
    // signal" in place of the dash.
    const std::pair<float, juce::String> cases[] { { -150.0f, "No signal" },
                                                   { -6.02f, "-6.0 dB" },
                                                   { 2.36f, "2.4 dB" } };
    for (const auto& [db, text] : cases)
    {
        strip.readout = [value = db] { return value; };
        step();
        EXPECT_EQ (strip.spokenReadout(), text) << db;
    }
}

TEST_F (OutputStripTest, ClickResetsHoldsLampsAndReadout)
{
    int resets = 0;
    strip.onPeakReset = [&] { ++resets; };
    play ({ 1.0f, 0.5f });
    step();
    // Half a second takes 7.5 dB off the bars but leaves the holds, so the click has a gap to
    // close.
    step (10);
    ASSERT_TRUE (ch (0).clip);
    ASSERT_EQ (strip.readoutText(), "0.0");
    ASSERT_GT (ch (1).hold, ch (1).level + 1.0f);

    clickStrip();
    EXPECT_EQ (resets, 1);
    for (int c = 0; c < 2; ++c)
    {
        // The click moves the hold to the bar; the bar itself goes on falling as before.
        EXPECT_EQ (ch (c).hold, ch (c).level) << c;
        EXPECT_FALSE (ch (c).clip) << c;
    }
    EXPECT_EQ (strip.readoutText(), "-");

    // The block collected before the click is not counted again.
    step (3);
    EXPECT_FALSE (ch (0).clip);
    // The bars are still well above the floor, but only a new block may raise the maximum that the
    // readout shows.
    EXPECT_EQ (strip.readoutText(), "-");

    play ({ 0.5f, 0.5f });
    step();
    EXPECT_EQ (strip.readoutText(), minus + "6.0");
}

TEST_F (OutputStripTest, BlockBetweenCollectionsCountsTowardsTheNextFrameOnce)
{
    play ({ 0.5f, 0.5f });
    step();
    const auto afterFirst = ch (0).level;
    play ({ 0.25f, 0.25f }); // lands between two collections
    step();
    // The new block is -12.04 dB and the bar has only reached -6.02 - 0.75 = -6.77 dB, so the
    // block must not pull it down.
    EXPECT_NEAR (ch (0).level, afterFirst - 15.0f * (float) frame, 1.0e-4f); // falling, above the new block
    step();
    EXPECT_NEAR (ch (0).level, afterFirst - 30.0f * (float) frame, 1.0e-4f); // the block did not come again
    EXPECT_NEAR (strip.getMaxPeak(), halfDb, 1.0e-4f);
}

TEST_F (OutputStripTest, FramesRepaintOnlyWhatLooksDifferent)
{
    // onFrame() returns one rectangle to repaint, while lastRepainted() lists the separate areas
    // of the same frame.
    const auto frameRepaints = [this] { return strip.onFrame (now += frame); };
    const auto bars = strip.getBarWell().getSmallestIntegerContainer();
    const auto readout = strip.getReadoutBox().getSmallestIntegerContainer();
    const auto barX = [] (int c) { return c == 0 ? 37 : 57; }; // the middles of the bars
    const auto rowOf = [this] (float dB) { return juce::roundToInt (strip.dbToY (dB)); };

    frameRepaints(); // the first frame draws whatever was there before
    EXPECT_TRUE (frameRepaints().isEmpty()) << "silence, once shown, repaints nothing";

    play ({ 0.5f, 0.5f });
    auto area = frameRepaints();
    // The rows go from just under the new top at -6.02 dB almost down to the end of the scale at
    // -60 dB.
    for (int c = 0; c < 2; ++c)
        for (const auto dB : { -6.5f, -30.0f, -59.0f })
            EXPECT_TRUE (area.contains (juce::Point<int> (barX (c), rowOf (dB))))
                << "the risen bar " << c << " at " << dB;
    EXPECT_TRUE (area.contains (readout)) << "a new maximum changes the readout";
    // A union equal to the meter's region means that the area lies inside it.
    EXPECT_TRUE (area.getUnion (strip.meterRegion()) == strip.meterRegion()) << "never more than the meter";

    play ({ 0.5f, 0.5f }); // the same peak again: the bars stay where they are
    EXPECT_TRUE (frameRepaints().isEmpty());

    // No new data: the bars fall 0.75 dB, the readout keeps its maximum, and only the rows the
    // bars' tops left are drawn again, not the rest of the bars.
    const auto topBefore = ch (0).level;
    area = frameRepaints();
    EXPECT_TRUE (area.contains (juce::Point<int> (barX (0), rowOf (topBefore))));
    EXPECT_TRUE (area.contains (juce::Point<int> (barX (1), rowOf (ch (1).level))));
    // -20 dB is inside the bar before and after the fall, so its pixels do not change.
    EXPECT_FALSE (area.contains (juce::Point<int> (barX (0), rowOf (-20.0f))));
    EXPECT_LT (area.getHeight(), bars.getHeight() / 4);
    EXPECT_FALSE (area.intersects (readout));

    // The first channel lights its lamp and also raises the maximum, so both places have to be
    // repainted.
    play ({ 1.0f, 0.1f });
    area = frameRepaints();
    EXPECT_TRUE (area.contains (juce::Point<int> (37, 68))) << "the lamp that lit";
    EXPECT_TRUE (area.contains (readout));

    // Frames 10 ms apart (a 100 Hz display): the meter moves on every other one, and the
    // skipped frame's change is not lost.
    play ({ 0.5f, 0.5f }); // both bars, falling from their last peaks, rise to -6 dB again
    // 10 ms are too short for the meter to move, but the time adds up: after the second frame it
    // is 20 ms, and the peak collected meanwhile must show. At 60 Hz a gap is 16.7 ms, which is
    // enough by itself.
    EXPECT_TRUE (strip.onFrame (now += 0.010).isEmpty());
    area = strip.onFrame (now += 0.010);
    EXPECT_TRUE (area.contains (juce::Point<int> (barX (1), rowOf (ch (1).level))));
    EXPECT_TRUE (strip.onFrame (now += 0.010).isEmpty());
    // 60 Hz: every frame.
    EXPECT_FALSE (strip.onFrame (now += 1.0 / 60.0).isEmpty());
    EXPECT_FALSE (strip.onFrame (now += 1.0 / 60.0).isEmpty());
}

// What a window shows of the meter is the first full paint and then only the areas the frames
// repaint: that has to be the picture a full paint draws, frame after frame.
TEST_F (OutputStripTest, RepaintingOnlyWhatFramesReportDrawsTheWholePicture)
{
    const SkinScope skin (atlas::Skin::onyx);
    const auto paintInto = [this] (juce::Image& image, const juce::RectangleList<int>& areas)
    {
        for (const auto& area : areas)
        {
            image.clear (area); // as JUCE's window clears what it repaints
            juce::Graphics g (image);
            // Without this clip, paint() would also refresh pixels outside the reported area and
            // hide a repaint that was left out.
            g.reduceClipRegion (area);
            strip.paint (g);
        }
    };
    juce::Image shown (juce::Image::ARGB, strip.getWidth(), strip.getHeight(), true);
    // A window starts with one full paint; after this only the reported areas reach the image.
    paintInto (shown, juce::RectangleList<int> (strip.getLocalBounds()));

    const auto checkFrame = [&] (const char* what)
    {
        strip.onFrame (now += 1.0 / 60.0);
        // Has to follow onFrame() directly, since the list belongs to the latest frame.
        paintInto (shown, strip.lastRepainted());
        // A new image painted in full is the reference for this frame.
        juce::Image whole (juce::Image::ARGB, strip.getWidth(), strip.getHeight(), true);
        paintInto (whole, juce::RectangleList<int> (strip.getLocalBounds()));
        int differing = 0;
        juce::Rectangle<int> where;
        for (int y = 0; y < whole.getHeight(); ++y)
            for (int x = 0; x < whole.getWidth(); ++x)
                if (whole.getPixelAt (x, y) != shown.getPixelAt (x, y))
                {
                    // Counts the pixels that differ and grows a rectangle around them, so a
                    // failure tells where the picture is stale.
                    ++differing;
                    where = where.getUnion ({ x, y, 1, 1 });
                }
        EXPECT_EQ (differing, 0) << what << " at " << where.toString() << " repainted "
                                 << strip.lastRepainted().getBounds().toString();
    };

    play ({ 0.5f, 0.25f });
    checkFrame ("both bars rise");
    for (int i = 0; i < 20; ++i)
        checkFrame ("they fall, the hold markers stay");
    play ({ 0.1f, 0.9f });
    checkFrame ("one rises past its hold marker");
    play ({ 1.0f, 0.0f });
    checkFrame ("a lamp lights, a hold turns red");
    // 240 frames are 4 seconds: long enough for the holds to drop after 1.5 s and for a bar at 0
    // dB to fall 60 dB, to the end of the scale.
    for (int i = 0; i < 240; ++i)
        checkFrame ("the holds drop and everything falls below the bars");
}

TEST_F (OutputStripTest, PaintingShowsTheLatchedLamps)
{
    const SkinScope skin (atlas::Skin::onyx);
    // Paints the whole strip into a new image and reads the pixel in the middle of one channel's
    // lamp.
    const auto lampPixel = [this] (int c)
    {
        juce::Image image (juce::Image::ARGB, strip.getWidth(), strip.getHeight(), true);
        juce::Graphics g (image);
        strip.paint (g);
        return image.getPixelAt (c == 0 ? 37 : 57, 68);
    };
    play ({ 1.0f, 0.5f });
    step();
    const auto lit = lampPixel (0), unlit = lampPixel (1);
    // A lit lamp is clearly red. The other channel peaked at 0.5 and stays unlit, so its red and
    // green are nearly equal.
    EXPECT_GT (lit.getRed(), lit.getGreen() + 60);
    EXPECT_LT (std::abs ((int) unlit.getRed() - (int) unlit.getGreen()), 20);
}

TEST (OutputStripLayout, KnobsStackUnderTheMeterWithTheAttachedComponentBelowItsKnob)
{
    struct FakeKnob : juce::Component
    {};
    FakeKnob mix, output;
    juce::Component modeSwitch;
    atlas::LevelMeterSource source;
    // Declared after the knobs, the switch and the source it uses, so it is destroyed before them.
    // The list holds pointers to a derived type, which the constructor has to accept.
    atlas::onyx::OutputStrip strip (source, std::vector<FakeKnob*> { &mix, &output }, "Peak");
    // Index 0 ties the switch to the first knob, mix. It is attached before setSize(), whose
    // layout has to leave room for it.
    strip.setAttachedComponent (&modeSwitch, 0);
    strip.setSize (96, 560);

    EXPECT_EQ (mix.getParentComponent(), &strip);
    EXPECT_TRUE (output.isVisible());
    for (auto* knob : { &mix, &output })
    {
        EXPECT_EQ (knob->getWidth(), 60);
        EXPECT_EQ (knob->getHeight(), 86);
        EXPECT_EQ (knob->getBounds().getCentreX(), 48);
        EXPECT_FALSE (strip.meterRegion().intersects (knob->getBounds())) << "frames repaint no knob";
    }
    EXPECT_TRUE (strip.meterRegion().contains (strip.getBarWell().getSmallestIntegerContainer()));
    EXPECT_TRUE (strip.meterRegion().contains (strip.getReadoutBox().getSmallestIntegerContainer()));

    EXPECT_LT (strip.getBarWell().getBottom(), (float) mix.getY());
    EXPECT_GE (modeSwitch.getY(), mix.getBottom());
    EXPECT_LT (modeSwitch.getBottom(), output.getY());
    // Worked through by hand: 560 - 14.4 = 545.6 for the last knob, 101.6 up, 32 more for the switch.
    EXPECT_EQ (output.getY(), 460);
    EXPECT_EQ (mix.getY(), 326);
    // The mix knob ends at 326 + 86 = 412, the switch starts 10 below it and ends at 444, which
    // leaves 16 pixels above the output knob.
    EXPECT_EQ (modeSwitch.getBounds(), juce::Rectangle<int> (22, 422, 51, 22));
    EXPECT_LE (output.getBottom(), strip.getHeight());
}
} // namespace
