// What the core holds across freeze, reset and a new sample rate: a frozen loop keeps its
// treble, a cleared network starts on the settings it was given, and nothing of an earlier
// life (an offset, another rate) stays behind.
#include "ember/dsp/ReverbCore.h"
#include "ember/dsp/SettingsMapping.h"
#include "support/ReverbHarness.h"
#include "support/ReverbMeasurement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
ember::CoreSettings settingsOfSize (float size, float decay = 2.0f)
{
    ember::CoreSettings s;
    s.size = size;
    s.decay = decay;
    return s;
}

struct Render
{
    std::vector<float> left, right;
};

/** Plays numSamples through the core, input from a function of the sample index. */
template <typename Input>
Render play (ember::ReverbCore& core, int numSamples, Input input, int blockSize = 256)
{
    Render out { std::vector<float> ((size_t) numSamples), std::vector<float> ((size_t) numSamples) };
    std::vector<float> inL ((size_t) blockSize), inR ((size_t) blockSize);
    for (int start = 0; start < numSamples; start += blockSize)
    {
        const auto n = std::min (blockSize, numSamples - start);
        for (int i = 0; i < n; ++i)
        {
            inL[(size_t) i] = input (start + i, 0);
            inR[(size_t) i] = input (start + i, 1);
        }
        core.processBlock (inL.data(), inR.data(), out.left.data() + start, out.right.data() + start, n);
    }
    return out;
}

auto noiseInput (unsigned seed)
{
    return [random = std::mt19937 (seed),
            noise = std::uniform_real_distribution<float> (-0.5f, 0.5f)] (int, int) mutable { return noise (random); };
}

float silence (int, int) { return 0.0f; }

double bandLevelDb (const std::vector<float>& signal, double rate, double lowHz, double highHz)
{
    tundra::test::BandPass band (rate, lowHz, highHz, 8);
    double sum = 0;
    for (const auto x : signal)
    {
        const auto y = (double) band.process (x);
        sum += y * y;
    }
    return 10.0 * std::log10 (sum / (double) signal.size() + 1.0e-30);
}

/** Freeze soon after a size change, while the allpasses still glide between samples, and long
    after it: either way the frozen sound's treble against its middle holds second by second from
    the moment the input is shut. */
TEST (CoreFreeze, TrebleHoldsWhenFrozenWhileTheAllpassesGlide)
{
    constexpr double rate = 48000.0;
    for (const auto secondsAfterChange : { 0.3, 3.0 })
    {
        ember::ReverbCore core;
        core.prepare (rate, ember::largestCoreSize());
        auto settings = settingsOfSize (0.6f);
        core.setSettings (settings);
        auto noise = noiseInput (3);
        play (core, (int) rate, noise);
        settings.size = 0.9f;
        core.setSettings (settings);
        play (core, (int) (secondsAfterChange * rate), noise);
        settings.freeze = true;
        core.setSettings (settings);
        play (core, (int) (0.05 * rate), silence); // the input shut, the decay filters bypassed

        double first = 0;
        for (int second = 0; second < 5; ++second)
        {
            const auto frozen = play (core, (int) rate, silence).left;
            const auto trebleDb =
                bandLevelDb (frozen, rate, 6000.0, 12000.0) - bandLevelDb (frozen, rate, 500.0, 2000.0);
            if (second == 0)
                first = trebleDb;
            EXPECT_NEAR (trebleDb, first, 1.0)
                << "frozen " << secondsAfterChange << " s after the change, second " << second;
        }
        EXPECT_GT (first, -40.0) << "treble is there to lose";
    }
}

/** A reset after new settings, however few samples the core ran on them (the decay filters are
    solved a quarter of the lines at a time), sounds exactly like a core that never knew the old
    ones; so does a fresh start that snaps onto them after the reset. The old settings are a long
    decay at a small size, whose short lines would carry the old filters' ringing into the tail. */
TEST (CoreReset, StartsOnTheNewSettingsAsAFreshCoreWould)
{
    struct Case
    {
        double rate;
        int samplesOnNewSettings;
        bool snapAfterReset; // reset first, then the settings arrive as a jump
        float size = 0.16f;  // lines shorter than the spread solve takes; at 1 longer, at 48 kHz
    };
    std::vector<Case> cases;
    for (const auto rate : { 8000.0, 22050.0, 48000.0 })
    {
        for (const auto k : { 0, 240, 1023 })
            cases.push_back ({ rate, k, false });
        cases.push_back ({ rate, 0, true });
    }
    cases.push_back ({ 48000.0, 240, false, 1.0f });
    cases.push_back ({ 48000.0, 0, true, 1.0f });

    const auto impulse = [] (int i, int channel) { return i == 0 && channel == 0 ? 1.0f : 0.0f; };
    for (const auto& c : cases)
    {
        const auto oldSettings = settingsOfSize (c.size, 20.0f);
        const auto newSettings = settingsOfSize (c.size, 0.3f);
        const auto length = (int) (0.5 * c.rate);
        ember::ReverbCore fresh;
        fresh.prepare (c.rate, ember::largestCoreSize());
        fresh.setSettings (newSettings);
        const auto expected = play (fresh, length, impulse);

        ember::ReverbCore core;
        core.prepare (c.rate, ember::largestCoreSize());
        core.setSettings (oldSettings);
        play (core, 2048, noiseInput (7));
        if (c.snapAfterReset)
        {
            core.reset();
            core.snapOnNextSettings();
            core.setSettings (newSettings);
        }
        else
        {
            core.setSettings (newSettings);
            play (core, c.samplesOnNewSettings, noiseInput (8), 80);
            core.reset();
        }
        const auto got = play (core, length, impulse);
        const auto label = ::testing::Message() << c.rate << " Hz, size " << c.size << ", " << c.samplesOnNewSettings
                                                << " samples" << (c.snapAfterReset ? ", snapped after the reset" : "");
        ASSERT_EQ (got.left, expected.left) << label;
        ASSERT_EQ (got.right, expected.right) << label;
    }
}

/** Settings that change while the lines are still being solved after a reset: every line the
    signal has not reached yet starts on the newest filter, whatever the core held before the
    reset; where none is reached yet, that is a fresh core on the final settings. */
TEST (CoreReset, SettingsChangedWhileTheLinesAreSolvedLeaveNothingOfBefore)
{
    struct Change
    {
        const char* name;
        ember::CoreSettings first, final;
    };
    const Change changes[] { { "decay", settingsOfSize (1.0f, 6.0f), settingsOfSize (1.0f, 0.8f) },
                             { "decay, short lines", settingsOfSize (0.16f, 6.0f), settingsOfSize (0.16f, 0.8f) },
                             { "size", settingsOfSize (1.0f, 3.0f), settingsOfSize (0.5f, 3.0f) } };
    const auto impulse = [] (int i, int channel) { return i == 0 && channel == 0 ? 1.0f : 0.0f; };
    for (const auto rate : { 8000.0, 22050.0, 48000.0 })
        for (const auto& change : changes)
            for (const auto at : { 0, 100, 300, 700 })
            {
                const auto length = (int) (0.6 * rate);
                // Two lives before the reset, far apart: a long decay on large lines, a short one on small ones.
                Render renders[2];
                bool reachedBeforeTheChange = false;
                for (int life = 0; life < 2; ++life)
                {
                    ember::ReverbCore core;
                    core.prepare (rate, ember::largestCoreSize());
                    core.setSettings (life == 0 ? settingsOfSize (2.0f, 20.0f) : settingsOfSize (0.3f, 0.2f));
                    play (core, 4096, noiseInput (11));
                    core.reset();
                    core.snapOnNextSettings();
                    core.setSettings (change.first);
                    const auto before = play (core, at, impulse, 32);
                    core.setSettings (change.final);
                    const auto after = play (
                        core, length - at, [&] (int i, int channel) { return impulse (i + at, channel); }, 32);
                    renders[life] = { before.left, before.right };
                    renders[life].left.insert (renders[life].left.end(), after.left.begin(), after.left.end());
                    renders[life].right.insert (renders[life].right.end(), after.right.begin(), after.right.end());
                    for (int line = 0; line < ember::ReverbCore::numLines; ++line)
                        reachedBeforeTheChange |=
                            (int) ember::ReverbCore::loopDelays (change.first, rate, line).late + 1 < at;
                }
                const auto label = ::testing::Message()
                                   << rate << " Hz, " << change.name << " changed " << at << " samples after the reset";
                ASSERT_EQ (renders[0].left, renders[1].left) << label << ": the life before the reset is heard";
                ASSERT_EQ (renders[0].right, renders[1].right) << label << ": the life before the reset is heard";

                if (change.first.size == change.final.size && ! reachedBeforeTheChange)
                {
                    ember::ReverbCore fresh;
                    fresh.prepare (rate, ember::largestCoreSize());
                    fresh.setSettings (change.final);
                    const auto expected = play (fresh, length, impulse, 32);
                    ASSERT_EQ (renders[0].left, expected.left)
                        << label << ": not what a fresh core on the final settings gives";
                    ASSERT_EQ (renders[0].right, expected.right)
                        << label << ": not what a fresh core on the final settings gives";
                }
            }
}

/** An offset into the core dies away: the input's DC blocker keeps it out of the loop. */
TEST (CoreReset, AnOffsetIntoTheCoreDiesAway)
{
    constexpr double rate = 48000.0;
    ember::ReverbCore core;
    core.prepare (rate, ember::largestCoreSize());
    core.setSettings (settingsOfSize (1.0f, 2.0f));
    const auto offset = [] (int, int) { return 0.5f; };
    const auto start = play (core, (int) (0.5 * rate), offset);
    const auto later = play (core, (int) (4.0 * rate), offset);
    EXPECT_GT (tundra::test::rmsDb (start.left, 0, start.left.size()), -40.0) << "the step itself comes through";
    const auto tail = later.left.size() - (size_t) (0.5 * rate);
    EXPECT_LT (tundra::test::rmsDb (later.left, tail, later.left.size()), -100.0);
    EXPECT_LT (tundra::test::rmsDb (later.right, tail, later.right.size()), -100.0);
}

/** The whole processor prepared again at another rate plays exactly as one prepared only there. */
TEST (CoreReset, PreparedAgainAtAnotherRateSoundsLikeAFreshInstance)
{
    const auto input = tundra::test::noise (24000, 9);
    std::vector<float> right;
    for (const auto& [first, second] : { std::pair { 44100.0, 96000.0 }, std::pair { 96000.0, 22050.0 } })
    {
        tundra::test::ReverbHarness moved (first);
        moved.set ("style", 3.0f);
        moved.set ("size", 40.0f);
        moved.prepare();
        moved.process (input, input, right);
        moved.rate = second;
        moved.prepare();
        std::vector<float> movedRight, freshRight;
        const auto movedLeft = moved.process (input, input, movedRight);

        tundra::test::ReverbHarness fresh (second);
        fresh.set ("style", 3.0f);
        fresh.set ("size", 40.0f);
        fresh.prepare();
        const auto freshLeft = fresh.process (input, input, freshRight);
        EXPECT_EQ (movedLeft, freshLeft) << first << " Hz, then " << second << " Hz";
        EXPECT_EQ (movedRight, freshRight) << first << " Hz, then " << second << " Hz";
    }
}
} // namespace
