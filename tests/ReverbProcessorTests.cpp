// The reverb through the whole processor: laws and levels, behaviour over time, host independence.
#include "support/ReverbHarness.h"
#include "support/ReverbMeasurement.h"

#include "ember/dsp/DecayCurves.h"

#include <gtest/gtest.h>

#include <cmath>

using tundra::test::impulse;
using tundra::test::noise;
using tundra::test::ReverbHarness;

namespace
{
// The sample counts written as literals below assume this rate: 240 samples are 5 ms, 2400 are 50
// ms and 24000 are half a second. Changing it would move those positions off the times they stand
// for.
constexpr double rate = 48000.0;

/** The output for an impulse with the given settings; wet and dry separate cleanly because
    the wet path starts after the pre-delay. */
std::vector<float> impulseResponse (std::initializer_list<std::pair<const char*, float>> settings, size_t length,
                                    std::vector<float>& right)
{
    // The settings all go in before prepare, so no parameter moves during the render. The left
    // output is returned and the right one comes back through the reference, which lets a caller
    // keep either.
    ReverbHarness h (rate);
    for (const auto& [id, value] : settings)
        h.set (id, value);
    h.prepare();
    const auto x = impulse (length);
    return h.process (x, x, right);
}

// Renders the same impulse at mix 25 and mix 100 under each law. The dry gain is read directly
// from the first sample; the wet gain is read as a ratio of the two renders, so the shape of the
// reverb itself drops out.
TEST (ReverbLaws, MixAt25PercentUnderBothLaws)
{
    struct Case
    {
        // The expected gains at mix 25. With equal power the mix is an angle on a quarter circle:
        // 0.25 x 90 = 22.5 degrees, whose cosine is 0.9239 and sine 0.3827. The other law still
        // passes the dry signal at 1.0 and already has the wet one at 0.5.
        float equalPower, dry, wet;
    };
    for (const auto& c : { Case { 1.0f, 0.9239f, 0.3827f }, Case { 0.0f, 1.0f, 0.5f } })
    {
        std::vector<float> r25, r100;
        const auto at25 = impulseResponse ({ { "mix", 25.0f }, { "levelMatch", c.equalPower } }, 24000, r25);
        const auto at100 = impulseResponse ({ { "mix", 100.0f }, { "levelMatch", c.equalPower } }, 24000, r100);
        // Sample 0 carries the dry impulse alone, as the wet path has not started yet.
        EXPECT_NEAR (at25[0], c.dry, 1.0e-4f);
        // The wet signal is the same render scaled by the law's wet gain.
        size_t loudest = 1;
        // The search begins at 1 to leave out the sample that belongs to the dry path. The peak is
        // the best place to divide, because rounding errors weigh least against the largest value.
        for (size_t i = 1; i < at100.size(); ++i)
            if (std::abs (at100[i]) > std::abs (at100[loudest]))
                loudest = i;
        EXPECT_NEAR (at25[loudest] / at100[loudest], c.wet, 1.0e-4f) << "equal power " << c.equalPower;
    }
}

// Lets a constant input settle, switches the law in the running reverb and follows the dry gain.
// With the wet part gone, output divided by 0.5 is the dry gain itself, which has to move from
// 0.9239 to 1.0 in 2400 samples.
TEST (ReverbLaws, SwitchingTheLawGlidesOver50ms)
{
    ReverbHarness h (rate, 240);
    h.set ("mix", 25.0f);
    h.set ("lowCut", 1000.0f); // the wet path drops a constant input quickly
    h.prepare();
    std::vector<float> right;
    // One second of constant input runs first, so the wet path's answer to the onset has died away
    // before the switch. Its low cut removes what does not change.
    const std::vector<float> dc (48000, 0.5f);
    h.process (dc, dc, right);
    h.set ("levelMatch", 0.0f);
    // The input continues at the same level with no prepare in between, so a jump in the output
    // can come only from the law. The middle of the glide is sample 1200, where the gain should be
    // 0.9239 + 0.0381 = 0.9620.
    const auto out = h.process (std::vector<float> (4800, 0.5f), std::vector<float> (4800, 0.5f), right);
    EXPECT_NEAR (out.front() / 0.5f, 0.9239f, 2.0e-3f);
    EXPECT_NEAR (out[1200] / 0.5f, 0.9239f + 0.5f * (1.0f - 0.9239f), 3.0e-3f) << "halfway after 25 ms";
    EXPECT_NEAR (out[2400] / 0.5f, 1.0f, 2.0e-3f);
    // Switching at once would step the output by 0.038; the ramp moves it 1.6e-5 per sample.
    for (size_t i = 1; i < 2400; ++i)
        ASSERT_LT (std::abs (out[i] - out[i - 1]), 1.0e-3f) << "no step at " << i;
}

// Both channels receive the same noise, so any difference between the outputs is made by the wet
// path.
TEST (ReverbLaws, WidthZeroGivesIdenticalChannels)
{
    for (const auto width : { 0.0f, 100.0f })
    {
        ReverbHarness h (rate);
        h.set ("mix", 60.0f);
        h.set ("width", width);
        h.prepare();
        const auto x = noise (24000, 3);
        std::vector<float> right;
        const auto left = h.process (x, x, right);
        // The comparison works in both directions: width 0 must give exactly equal channels and
        // width 100 must not. Without the second case a reverb that is always mono would pass.
        EXPECT_EQ (left == right, width == 0.0f) << "width " << width;
    }
}

// Renders the same noise with ducking off and at 100 %, under the same constant key, and divides
// the two. The quotient is the ducking gain, since everything else in the renders is equal.
TEST (ReverbLaws, DuckingByTheKey)
{
    struct Case
    {
        // A full-scale key must reduce the wet signal to 1/13, about 0.077. A key of 0.005 must
        // leave it untouched, which gives a ratio of 1.
        float keyLevel, expectedRatio;
    };
    for (const auto& c : { Case { 1.0f, 1.0f / 13.0f }, Case { 0.005f, 1.0f } }) // full scale; -46 dBFS
    {
        std::vector<float> outs[2];
        for (int ducked = 0; ducked < 2; ++ducked)
        {
            ReverbHarness h (rate, 256, true);
            // At mix 100 no dry signal is added to the output; a dry part would not be ducked and
            // would pull the ratio away from the gain.
            h.set ("mix", 100.0f);
            h.set ("externalSc", 1.0f);
            h.set ("ducking", ducked ? 100.0f : 0.0f);
            h.prepare();
            const auto x = noise (24000, 4);
            const std::vector<float> key (24000, c.keyLevel);
            std::vector<float> right;
            outs[ducked] = h.process (x, x, right, &key, &key);
        }
        // Past the follower's attack the wet output is scaled by the ducking gain.
        for (size_t i = 4800; i < 24000; i += 997)
        {
            // Samples near zero are skipped because dividing by them would magnify rounding errors
            // beyond the tolerance. The stride of 997 spreads about twenty probes from 100 ms to
            // the end.
            if (std::abs (outs[0][i]) > 1.0e-3f)
            {
                ASSERT_NEAR (outs[1][i] / outs[0][i], c.expectedRatio, 1.0e-3f) << "key " << c.keyLevel << " at " << i;
            }
        }
    }
}

// Asking for the external key when none arrives must give the same samples as using the input as
// key. Ducking is at 100 so that a different key would show in the output.
TEST (ReverbLaws, ExternalSidechainWithoutDataFallsBackToTheInput)
{
    std::vector<float> outs[2];
    for (int external = 0; external < 2; ++external)
    {
        ReverbHarness h (rate); // no sidechain bus: the frame hands over no sidechain
        h.set ("ducking", 100.0f);
        h.set ("externalSc", (float) external);
        h.prepare();
        std::vector<float> right;
        outs[external] = h.process (noise (24000, 5), noise (24000, 6), right);
    }
    EXPECT_EQ (outs[0], outs[1]);
}

TEST (ReverbLaws, MonoBufferGetsReverb)
{
    ReverbHarness h (rate);
    auto layout = h.processor.getBusesLayout();
    // The main buses are switched to mono before prepare, so the processor is prepared for the
    // layout it will run with.
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (h.processor.setBusesLayout (layout));
    h.set ("mix", 100.0f);
    h.prepare();
    std::vector<float> right;
    auto x = impulse (48000);
    const auto out = h.process (x, x, right);
    // Only the second half second is summed, long after the impulse, so what is measured is a
    // reverb tail and not the direct sound.
    double tail = 0;
    for (size_t i = 24000; i < out.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (out[i]));
        tail += out[i] * out[i];
    }
    EXPECT_GT (tail, 1.0e-6);
}

TEST (ReverbTiming, PredelayShiftsTheWetOnset)
{
    // Hall's first early reflection shows the shift to the sample; Plate's late onset moves with
    // the line modulation, whose phase differs between the two renders (up to 2 x 14 samples).
    const std::pair<const char*, long> styles[] { { "Hall", 0 }, { "Plate", 30 } };
    for (const auto& [style, tolerance] : styles)
    {
        // The two pre-delays are 50 ms apart, so the onsets should be 0.05 x 48000 = 2400 samples
        // apart. A tolerance of 0 for Hall demands exactly that number; Plate may land between
        // 2370 and 2430.
        long onsets[2];
        const float predelays[] { 20.0f, 70.0f };
        for (int k = 0; k < 2; ++k)
        {
            std::vector<float> right;
            // The returned left channel is dropped on purpose: the onset is taken from the right
            // one, which the helper fills through its reference.
            impulseResponse ({ { "mix", 100.0f },
                               { "style", (float) ember::styleNames.indexOf (style) },
                               { "predelay", predelays[k] } },
                             24000, right);
            onsets[k] = tundra::test::onsetSample (right);
        }
        EXPECT_NEAR ((double) (onsets[1] - onsets[0]), 0.05 * rate, (double) tolerance) << style;
    }
}

TEST (ReverbTiming, EarlyReflectionsStartAtThePredelay)
{
    // Hall at size 50: the late pre-delay is 4.3 x spacing ms shorter, so the first early tap
    // (4.3 ms x spacing on the right) lands on the set pre-delay, plus the one-sample read offset.
    std::vector<float> right;
    impulseResponse ({ { "mix", 100.0f }, { "style", 1.0f }, { "size", 50.0f }, { "predelay", 50.0f } }, 24000, right);
    // With a pre-delay of 50 ms the expected onset is sample 2400 + 1 = 2401.
    EXPECT_EQ (tundra::test::onsetSample (right), (long) std::lround (0.05 * rate) + 1);
}

// Moves the early level from one end to the other and requires bit-equal renders. Comparing whole
// channels exactly shows that the control has no path into this style's output.
TEST (ReverbTiming, PlateHasNoEarlyReflections)
{
    std::vector<float> rightQuiet, rightLoud;
    const auto quiet = impulseResponse ({ { "mix", 100.0f }, { "style", 2.0f }, { "early", 0.0f } }, 24000, rightQuiet);
    const auto loud = impulseResponse ({ { "mix", 100.0f }, { "style", 2.0f }, { "early", 100.0f } }, 24000, rightLoud);
    EXPECT_EQ (quiet, loud);
    EXPECT_EQ (rightQuiet, rightLoud);
}

TEST (ReverbBehaviour, PresetChangeFlushesASoundingTailOnly)
{
    // Builds up a tail or silence for half a second, optionally freezes it, feeds a second of
    // silence and then changes the decay. The decay changes in every run, so two runs that differ
    // only in presetChange show the effect of the preset name alone.
    const auto run = [] (bool freeze, bool sounding, bool presetChange)
    {
        ReverbHarness h (rate, 240);
        h.set ("mix", 100.0f);
        h.set ("decay", 5.0f);
        h.prepare();
        std::vector<float> right;
        h.process (sounding ? noise (24000, 7) : std::vector<float> (24000), std::vector<float> (24000), right);
        h.set ("freeze", freeze ? 1.0f : 0.0f);
        h.process (std::vector<float> (48000), std::vector<float> (48000), right); // the pre-delay runs dry
        h.set ("decay", 4.0f);
        if (presetChange)
            h.processor.getValueTreeState().state.setProperty ("presetName", "Next", nullptr);
        return h.process (std::vector<float> (4800), std::vector<float> (4800), right);
    };
    // Sums the squares from a given sample on, so the part before it, where the old tail is still
    // fading, can be left out.
    const auto energy = [] (const std::vector<float>& x, size_t from)
    {
        double sum = 0;
        for (size_t i = from; i < x.size(); ++i)
            sum += (double) x[i] * x[i];
        return sum;
    };

    // After the 30 ms fade only the wet filters' ringing is left of the old tail.
    const auto afterFade = (size_t) std::lround (0.04 * rate);
    const auto kept = run (false, true, false);
    const auto flushed = run (false, true, true);
    EXPECT_GT (std::abs (flushed[0]), 0.0f) << "the fade starts from the tail";
    // Counting starts at 40 ms, sample 1920, which leaves 10 ms after the fade. A factor of 1e-6
    // in energy means the flushed tail lies at least 60 dB below the kept one.
    EXPECT_LT (energy (flushed, afterFade), 1.0e-6 * energy (kept, afterFade));

    EXPECT_EQ (run (true, true, true), run (true, true, false)) << "a frozen tail is never flushed";
    // With nothing sounding, a preset change must stay at exact zero; any sample other than 0
    // would be a click made by the change itself.
    for (const auto v : run (false, false, true))
        ASSERT_EQ (v, 0.0f);
}

// A property set to the value it already has tells no listener, yet reloading the preset the
// user has since edited is a load like any other.
TEST (ReverbBehaviour, ReloadingTheCurrentPresetAfterAnEditFlushesToo)
{
    // Both runs end with the decay the preset had, one by loading the preset again and one by
    // setting the parameter. What separates their outputs is therefore the load and not the
    // values.
    const auto run = [] (bool reload)
    {
        ReverbHarness h (rate, 240);
        h.set ("mix", 100.0f);
        auto& presets = h.processor.getPresetManager();
        presets.loadPreset (0);
        // The decay is read back after the load, so the test does not depend on the number stored
        // in the first preset.
        const auto presetDecay = tundra::test::plainValue (h.processor.getValueTreeState(), "decay");
        h.set ("decay", presetDecay + 3.0f); // edited
        h.prepare();
        std::vector<float> right;
        h.process (noise (24000, 7), std::vector<float> (24000), right);
        h.process (std::vector<float> (9600), std::vector<float> (9600), right); // well past the change window
        if (reload)
            presets.loadPreset (0);
        else
            h.set ("decay", presetDecay); // the same values without a load
        return h.process (std::vector<float> (4800), std::vector<float> (4800), right);
    };
    double kept = 0, flushed = 0;
    const auto reloaded = run (true), edited = run (false);
    for (auto i = (size_t) std::lround (0.04 * rate); i < reloaded.size(); ++i)
    {
        flushed += (double) reloaded[i] * reloaded[i];
        kept += (double) edited[i] * edited[i];
    }
    // The reference has to be sounding, or the comparison below would say nothing about the flush.
    EXPECT_GT (kept, 0.0);
    EXPECT_LT (flushed, 1.0e-6 * kept);
}

// An export may stall between two blocks on a busy machine; the music has not stopped.
TEST (ReverbBehaviour, AnOfflineRenderKeepsItsTailThroughALongPause)
{
    // Plays 200 ms of noise, moves the manual clock forward without processing anything, then
    // renders silence and returns the tail.
    const auto run = [] (bool offline, juce::uint32 pauseMs)
    {
        ReverbHarness h (rate, 480);
        h.set ("mix", 100.0f);
        h.processor.setNonRealtime (offline);
        h.prepare();
        std::vector<float> right;
        h.process (noise (9600, 3), std::vector<float> (9600), right);
        // The clock is static and keeps its value from run to run. That does no harm here, because
        // each run is judged by the time between its own two process calls.
        tundra::test::ManualClock::nowMs += pauseMs;
        return h.process (std::vector<float> (9600), std::vector<float> (9600), right);
    };
    EXPECT_EQ (run (true, 300), run (true, 0));
    EXPECT_NE (run (false, 300), run (false, 0)) << "in real time a long pause still resets";
}

// Compares the size the core is using, not the parameter. While frozen it must stay put although
// the parameter goes to 90; after release it must start to follow.
TEST (ReverbBehaviour, FreezeHoldsTheCoreSizeWhileSizeMoves)
{
    ReverbHarness h (rate);
    h.prepare();
    std::vector<float> right;
    h.process (noise (4800, 8), noise (4800, 9), right);
    const auto before = h.processor.getCoreSettings().size;
    h.set ("freeze", 1.0f);
    h.process (std::vector<float> (4800), std::vector<float> (4800), right);
    h.set ("size", 90.0f);
    h.process (std::vector<float> (4800), std::vector<float> (4800), right);
    EXPECT_EQ (h.processor.getCoreSettings().size, before);
    h.set ("freeze", 0.0f);
    h.process (std::vector<float> (4800), std::vector<float> (4800), right);
    // Asks only that the size has grown 100 ms after the release, so the test does not depend on
    // how long the move takes.
    EXPECT_GT (h.processor.getCoreSettings().size, before);
}

// Compares a reverb coming back from bypass with a new one fed the same impulse. Noise is played
// before the bypass on purpose: if any of it were still sounding, the outputs would not stand in
// the ratio of one half.
TEST (ReverbBehaviour, TheFirstBlockAfterBypassFadesTheInputIn)
{
    // An impulse 5 ms into the first block after bypass meets the 10 ms input fade at half
    // way: its tail is half the tail a freshly started reverb makes of it.
    const auto makeHarness = []
    {
        auto h = std::make_unique<ReverbHarness> (rate, 480);
        h->set ("mix", 100.0f);
        h->prepare();
        return h;
    };
    std::vector<float> right;
    auto resumed = makeHarness();
    resumed->process (noise (4800, 12), noise (4800, 13), right);
    resumed->set ("bypass", 1.0f);
    resumed->process (std::vector<float> (9600), std::vector<float> (9600), right);
    resumed->set ("bypass", 0.0f);
    auto fresh = makeHarness();

    std::vector<float> x (24000, 0.0f);
    // Sample 240 is 5 ms into a fade of 480 samples, so the gain there is 240 / 480 = 0.5.
    x[240] = 1.0f;
    const auto resumedOut = resumed->process (x, x, right);
    const auto freshOut = fresh->process (x, x, right);
    // The tolerance is 0.1 % of the fresh tail plus a small constant, which keeps the check
    // meaningful where that tail crosses zero.
    for (size_t i = 4800; i < x.size(); i += 331)
        ASSERT_NEAR (resumedOut[i], 0.5f * freshOut[i], 1.0e-3f * std::abs (freshOut[i]) + 1.0e-7f) << i;
}

// Feeds the same two noise signals in blocks of different sizes and requires identical samples,
// not merely close ones. State that advanced once per block instead of by sample count would show
// up here.
TEST (ReverbHostIndependence, OutputIsTheSameForAnyBlockSize)
{
    const auto x = noise (30000, 10);
    const auto y = noise (30000, 11);
    std::vector<float> referenceRight;
    std::vector<float> reference;
    const std::vector<std::vector<int>> schedules {
        { 1 }, { 7 }, { 64 }, { 256 }, { 4096 }, { 5, 300, 17, 1024, 1, 99 }
    };
    for (const auto& schedule : schedules)
    {
        ReverbHarness h (rate, 4096);
        h.set ("mix", 60.0f);
        // Ducking is switched on so that its level follower is covered by the comparison as well.
        h.set ("ducking", 30.0f);
        h.prepare();
        std::vector<float> right;
        const auto left = h.process (x, y, right, nullptr, nullptr, schedule);
        if (reference.empty())
        {
            // The first schedule, single samples, becomes the reference for the rest. The messages
            // name only the first size of a schedule, so a failure of the mixed one is reported as
            // blocks of 5.
            reference = left;
            referenceRight = right;
            continue;
        }
        EXPECT_EQ (left, reference) << "blocks of " << schedule.front();
        EXPECT_EQ (right, referenceRight) << "blocks of " << schedule.front();
    }
}

TEST (ReverbHostIndependence, BandTimesHoldAtEverySampleRate)
{
    for (const auto sampleRate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        ReverbHarness h (sampleRate, 512);
        h.set ("mix", 100.0f);
        h.set ("style", 2.0f); // Plate: the late tail alone
        // The cuts sit at 20 Hz and 20 kHz so that the wet filters take as little as possible from
        // the bands being measured.
        h.set ("lowCut", 20.0f);
        h.set ("highCut", 20000.0f);
        h.set ("decay", 2.0f);
        h.prepare();
        const auto length = (size_t) (3.0 * sampleRate);
        const auto x = impulse (length, 0.1f);
        std::vector<float> right;
        const auto left = h.process (x, x, right);

        // The targets must be in the same order as decayBands. The test never sets lowDecay or
        // highDecay, so 1.2 and 0.5 have to match the values those parameters start with.
        const double targets[] { 2.0 * ember::lowDecayCurve (1.2f), 2.0, 2.0 * ember::highDecayCurve (0.5f) };
        for (int b = 0; b < 3; ++b)
        {
            const auto& band = tundra::test::decayBands[b];
            // Dividing by the target makes the tolerance relative, so one figure per band suits
            // short and long decays alike.
            EXPECT_NEAR (tundra::test::stereoBandTime (left, right, sampleRate, band) / targets[b], 1.0, band.tolerance)
                << sampleRate << " Hz, " << band.name;
        }
    }
}

TEST (ReverbAcoustics, BandTimesFollowTheSettingsInEveryStyle)
{
    struct Case
    {
        int style;
        float size, decay, lowDecay, highDecay;
    };
    const Case cases[] { { 0, 40.0f, 0.8f, 1.0f, 0.7f },
                         { 1, 50.0f, 2.2f, 1.2f, 0.5f },
                         { 2, 50.0f, 1.8f, 1.0f, 0.8f },
                         { 3, 60.0f, 1.6f, 0.8f, 0.4f },
                         { 4, 80.0f, 6.0f, 1.3f, 0.6f } };
    for (const auto& c : cases)
    {
        ReverbHarness h (rate, 512);
        h.set ("mix", 100.0f);
        h.set ("early", 0.0f); // the late tail alone
        h.set ("lowCut", 20.0f);
        h.set ("highCut", 20000.0f);
        h.set ("style", (float) c.style);
        h.set ("size", c.size);
        h.set ("decay", c.decay);
        h.set ("lowDecay", c.lowDecay);
        h.set ("highDecay", c.highDecay);
        h.prepare();
        const double targets[] { c.decay * ember::lowDecayCurve (c.lowDecay), c.decay,
                                 c.decay * ember::highDecayCurve (c.highDecay) };
        // The render must outlast the slowest band, so its length follows the longest target. For
        // 2 s that gives 1.2 x 2 + 0.4 = 2.8 s, or 134400 samples.
        const auto length =
            (size_t) ((1.2 * *std::max_element (std::begin (targets), std::end (targets)) + 0.4) * rate);
        const auto x = impulse (length, 0.1f);
        std::vector<float> right;
        const auto left = h.process (x, x, right);
        for (int b = 0; b < 3; ++b)
        {
            const auto& band = tundra::test::decayBands[b];
            const auto measured = tundra::test::stereoBandTime (left, right, rate, band);
            EXPECT_NEAR (measured / targets[b], 1.0, band.tolerance)
                << ember::styleNames[c.style] << " " << band.name << ": measured " << measured << " s, target "
                << targets[b] << " s";
        }
    }
}
} // namespace
