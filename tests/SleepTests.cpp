// Sleeping through silence: once the tail has gone below hearing, the network stops, and the
// sound on waking is that of an instance that never slept.
#include "support/ReverbHarness.h"
#include "support/ReverbMeasurement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using tundra::test::ReverbHarness;

constexpr double rate = 48000.0;

struct Segment
{
    double seconds;
    bool sounding;
};

/** Noise, a long silence, noise again, silence: each segment's samples. */
const Segment performance[] { { 0.5, true }, { 4.0, false }, { 0.3, true }, { 3.0, false } };

struct Rendered
{
    std::vector<float> left, right;
    std::vector<bool> asleepAfterSegment;
};

Rendered render (ReverbHarness& h, bool keyed)
{
    Rendered out;
    unsigned seed = 1;
    double time = 0;
    for (const auto& segment : performance)
    {
        const auto n = (size_t) (segment.seconds * rate);
        const auto input = segment.sounding ? tundra::test::noise (n, seed++, 0.3f) : std::vector<float> (n, 0.0f);
        // The key plays through the first silence's second half and on into the noise after it.
        std::vector<float> key (n, 0.0f);
        for (size_t i = 0; i < n; ++i)
        {
            const auto t = time + (double) i / rate;
            key[i] = t > 2.5 && t < 4.8 ? 0.4f * (float) std::sin (0.05 * (double) i) : 0.0f;
        }
        std::vector<float> right;
        const auto left = h.process (input, input, right, keyed ? &key : nullptr, keyed ? &key : nullptr);
        out.left.insert (out.left.end(), left.begin(), left.end());
        out.right.insert (out.right.end(), right.begin(), right.end());
        out.asleepAfterSegment.push_back (h.processor.isAsleep());
        time += segment.seconds;
    }
    return out;
}

float largestDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    float largest = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max (largest, std::abs (a[i] - b[i]));
    return largest;
}

/** The largest difference in units of -120 dB: of full scale, or of the sample itself above
    full scale, where float rounding alone (Output +24 dB) reaches a millionth. */
float largestDifferenceIn120Db (const std::vector<float>& a, const std::vector<float>& b)
{
    float largest = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max (largest, std::abs (a[i] - b[i]) / (1.0e-6f * std::max (1.0f, std::abs (a[i]))));
    return largest;
}

/** With and without sleeping, the same performance renders within -120 dB, and the sleeper did
    sleep in each long silence, whatever ducks the wet and however the wet is mixed. */
TEST (Sleep, WakesAsIfItNeverSlept)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, float>> settings;
        bool keyed;
    };
    const Case cases[] {
        { "plain", { { "mix", 50.0f } }, false },
        { "ducked by the input", { { "mix", 100.0f }, { "ducking", 60.0f } }, false },
        { "ducked by the sidechain", { { "mix", 100.0f }, { "ducking", 80.0f }, { "externalSc", 1.0f } }, true },
        { "matched level, wide, cut",
          { { "mix", 30.0f }, { "levelMatch", 1.0f }, { "width", 150.0f }, { "lowCut", 300.0f } },
          false },
    };
    for (const auto& c : cases)
    {
        Rendered renders[2];
        for (int sleeps = 0; sleeps < 2; ++sleeps)
        {
            ReverbHarness h (rate, 256, c.keyed);
            h.set ("decay", 0.4f);
            for (const auto& [id, value] : c.settings)
                h.set (id, value);
            h.processor.allowSleep (sleeps == 1);
            h.prepare();
            renders[sleeps] = render (h, c.keyed);
        }
        EXPECT_EQ (renders[0].asleepAfterSegment, (std::vector<bool> { false, false, false, false })) << c.name;
        EXPECT_EQ (renders[1].asleepAfterSegment, (std::vector<bool> { false, true, false, true })) << c.name;

        const auto wakeStart = (size_t) (4.5 * rate);
        EXPECT_GT (tundra::test::rmsDb (renders[0].left, wakeStart, wakeStart + (size_t) (0.3 * rate)), -40.0)
            << c.name;
        EXPECT_LE (largestDifference (renders[0].left, renders[1].left), 1.0e-6f) << c.name;
        EXPECT_LE (largestDifference (renders[0].right, renders[1].right), 1.0e-6f) << c.name;
    }
}

/** A frozen network holds its sound however quiet it is, so it never sleeps: its tail here is
    below the level it would sleep at, so only freeze keeps it awake. */
TEST (Sleep, FreezeNeverSleeps)
{
    ReverbHarness h (rate);
    h.set ("decay", 0.4f);
    h.prepare();
    std::vector<float> right;
    // Above the silent input's threshold (1e-8), with a wet below the quiet level (1e-7).
    h.process (tundra::test::noise (24000, 3, 2.0e-8f), tundra::test::noise (24000, 4, 2.0e-8f), right);
    h.set ("freeze", 1.0f);
    h.process (std::vector<float> ((size_t) (3.0 * rate), 0.0f), std::vector<float> ((size_t) (3.0 * rate), 0.0f),
               right);
    EXPECT_FALSE (h.processor.isAsleep());
    h.set ("freeze", 0.0f); // the reads take about 3 s to leave their frozen places
    h.process (std::vector<float> ((size_t) (5.0 * rate), 0.0f), std::vector<float> ((size_t) (5.0 * rate), 0.0f),
               right);
    EXPECT_TRUE (h.processor.isAsleep()) << "and sleeps once released";
}

/** Whatever changes while the network sleeps (the mix, the width, the ducking, the output, the
    early level, either cut), the sound is that of an instance that never slept, within -120 dB
    of full scale: at other rates and block sizes, and where width and output raise the wet most. */
TEST (Sleep, ChangesWhileAsleepSoundAsIfItNeverSlept)
{
    struct Change
    {
        const char* id;
        float value;
    };
    const Change changes[] { { "mix", 90.0f },    { "width", 40.0f },   { "ducking", 70.0f },  { "output", 12.0f },
                             { "early", 100.0f }, { "lowCut", 500.0f }, { "highCut", 2000.0f } };
    struct Setup
    {
        double rate;
        int block;
        bool loudest; // Output +24 dB and Width 200 %
    };
    const Setup setups[] {
        { 44100.0, 32, false }, { 96000.0, 1024, false }, { 44100.0, 1024, true }, { 96000.0, 32, true }
    };
    for (const auto& setup : setups)
        for (const auto& change : changes)
        {
            Rendered renders[2];
            bool asleepBeforeTheChange = false;
            for (int sleeps = 0; sleeps < 2; ++sleeps)
            {
                ReverbHarness h (setup.rate, setup.block);
                h.set ("decay", 0.4f);
                h.set ("mix", 50.0f);
                if (setup.loudest)
                {
                    h.set ("output", 24.0f);
                    h.set ("width", 200.0f);
                }
                h.processor.allowSleep (sleeps == 1);
                h.prepare();
                const auto play = [&] (double seconds, bool sounding, unsigned seed)
                {
                    const auto n = (size_t) (seconds * setup.rate);
                    const auto input = sounding ? tundra::test::noise (n, seed, 0.3f) : std::vector<float> (n, 0.0f);
                    std::vector<float> right;
                    const auto left = h.process (input, input, right);
                    renders[sleeps].left.insert (renders[sleeps].left.end(), left.begin(), left.end());
                    renders[sleeps].right.insert (renders[sleeps].right.end(), right.begin(), right.end());
                };
                play (0.3, true, 1);
                play (4.0, false, 0);
                if (sleeps == 1)
                    asleepBeforeTheChange = h.processor.isAsleep();
                h.set (change.id, change.value);
                play (0.5, false, 0);
                play (0.2, true, 2);
                play (0.3, false, 0);
            }
            const auto label = ::testing::Message() << setup.rate << " Hz, blocks of " << setup.block
                                                    << (setup.loudest ? ", Output +24 dB, Width 200 %" : "") << ", "
                                                    << change.id << " changed while asleep";
            EXPECT_TRUE (asleepBeforeTheChange) << label;
            EXPECT_LE (largestDifferenceIn120Db (renders[0].left, renders[1].left), 1.0f) << label;
            EXPECT_LE (largestDifferenceIn120Db (renders[0].right, renders[1].right), 1.0f) << label;
        }
}
} // namespace
