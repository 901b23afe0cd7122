/*
 * Drives the reverb core and its modulation source through test signals and checks what comes out,
 * along with internals such as line inputs, read positions and input gain. A factory prepares a
 * core for the largest size and then applies settings, and the tests feed it sample by sample or
 * in blocks. Several tests run two cores on the same input and demand bit-identical results, so
 * both must receive the same settings at the same sample. The others check levels, bounds and
 * glides against figures worked out from the sample rate.
 */
#include "ember/dsp/ReverbCore.h"
#include "ember/dsp/SettingsMapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Passed to every prepare call here, whatever size the settings ask for, so a test can later raise
// the size up to this value without preparing again.
const float maxSize = ember::largestCoreSize();

ember::CoreSettings typicalSettings()
{
    // Fields not set here keep their defaults. Tests that depend on another field, such as the
    // modulation depth, set it on their own copy.
    ember::CoreSettings s;
    s.size = 1.0f;
    s.decay = 2.0f;
    return s;
}

std::unique_ptr<ember::ReverbCore> makeCore (double rate, const ember::CoreSettings& settings = typicalSettings())
{
    // The order matters: prepare fixes the rate and the largest size before any settings arrive.
    // Tests that change settings later call setSettings again on the same core.
    auto core = std::make_unique<ember::ReverbCore>();
    core->prepare (rate, maxSize);
    core->setSettings (settings);
    return core;
}

TEST (ReverbCore, LineLengthsAt44k)
{
    // The late and diffuser lines are powers of two (2^14 and 2^12), while the allpass line is
    // not. At 44.1 kHz they hold about 372 ms, 93 ms and 8 ms.
    auto core = makeCore (44100.0);
    EXPECT_EQ (core->getLateLineLength(), 16384);
    EXPECT_EQ (core->getDiffuserLineLength(), 4096);
    EXPECT_EQ (core->getAllpassLineLength(), 351);
}

TEST (ReverbCore, SilenceAfterResetIsExactlyZero)
{
    // A reset clears only as far back as the lines reach; lines that then grow to the largest
    // size (and a frozen loop) must still find nothing of the old tail, at any rate.
    for (const auto rate : { 48000.0, 192000.0 })
    {
        auto settings = typicalSettings();
        settings.size = maxSize;
        auto core = makeCore (rate, settings);
        std::mt19937 random (1);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        std::vector<float> inL (4096), inR (4096), outL (4096), outR (4096);
        // The cast binds before the division, so this is 11 whole blocks at 48 kHz and 46 at 192
        // kHz, a little under a second of noise.
        for (int block = 0; block < (int) rate / 4096; ++block)
        {
            for (size_t i = 0; i < inL.size(); ++i)
            {
                inL[i] = noise (random);
                inR[i] = noise (random);
            }
            core->processBlock (inL.data(), inR.data(), outL.data(), outR.data(), 4096);
        }
        // Without a live tail before the reset, the zeros checked below would prove nothing.
        ASSERT_NE (outL.back(), 0.0f);

        // The reset has to happen while the lines are short, so the small size is applied and
        // finishSolving called first. Anything left beyond the short reach would then be heard
        // once the lines grow again.
        settings.size = 0.2f;
        core->setSettings (settings);
        core->finishSolving();
        core->reset();
        std::fill (inL.begin(), inL.end(), 0.0f);
        std::fill (inR.begin(), inR.end(), 0.0f);
        for (int block = 0; block < 3 * (int) rate / 4096; ++block)
        {
            // Block 2 grows the lines to the largest size and block 20 adds the freeze. The run
            // lasts 35 blocks at 48 kHz and 140 at 192 kHz, so both changes happen at either rate.
            if (block == 2 || block == 20)
            {
                settings.size = maxSize;
                settings.freeze = block == 20;
                core->setSettings (settings);
            }
            core->processBlock (inL.data(), inR.data(), outL.data(), outR.data(), 4096);
            for (size_t i = 0; i < outL.size(); ++i)
            {
                ASSERT_EQ (outL[i], 0.0f) << rate << " Hz, block " << block << ", sample " << i;
                ASSERT_EQ (outR[i], 0.0f) << rate << " Hz, block " << block << ", sample " << i;
            }
        }
    }
}

TEST (ReverbCore, LeftImpulseReachesEveryLineAndBothOutputs)
{
    auto core = makeCore (48000.0);
    // Each flag latches once its line has received a non-zero input, since an impulse may pass
    // through a line only briefly.
    bool reached[ember::ReverbCore::numLines] {};
    double energyL = 0, energyR = 0, cross = 0;
    for (int i = 0; i < 48000; ++i)
    {
        float l, r;
        core->process (i == 0 ? 1.0f : 0.0f, 0.0f, l, r);
        for (int line = 0; line < ember::ReverbCore::numLines; ++line)
            reached[line] = reached[line] || core->getLastLineInputs()[line] != 0.0f;
        energyL += l * l;
        energyR += r * r;
        // The summed product divided by the root of both energies is the normalised correlation,
        // which lies between -1 and 1: identical channels would give 1, unrelated ones a value
        // near 0.
        cross += l * r;
    }
    for (int line = 0; line < ember::ReverbCore::numLines; ++line)
        EXPECT_TRUE (reached[line]) << line;
    EXPECT_GT (energyL, 1.0e-3);
    EXPECT_NEAR (energyR / energyL, 1.0, 0.5) << "the right output reverberates as much as the left";
    EXPECT_LT (std::abs (cross) / std::sqrt (energyL * energyR), 0.5) << "the channels are decorrelated";
}

TEST (ReverbCore, ModulationIsDeterministicBoundedAndRestartsOnReset)
{
    ember::ModulationSource a, b;
    a.prepare (48000.0);
    b.prepare (48000.0);
    std::vector<float> first;
    // The extremes start at the opposite ends of the range, so the first value read replaces them.
    // They gather over all channels and two seconds.
    float lo = 1.0f, hi = -1.0f;
    for (int i = 0; i < 96000; ++i)
    {
        a.advance();
        b.advance();
        for (int c = 0; c < ember::ModulationSource::numChannels; ++c)
        {
            ASSERT_EQ (a.value (c), b.value (c));
            lo = std::min (lo, a.value (c));
            hi = std::max (hi, a.value (c));
        }
        // One channel is recorded as the reference that the replay after the reset must match
        // exactly.
        first.push_back (a.value (5));
    }
    EXPECT_GT (lo, -1.0f);
    EXPECT_LT (hi, 1.0f);
    EXPECT_LT (lo, -0.5f) << "the values wander widely";
    EXPECT_GT (hi, 0.5f);

    a.reset();
    for (size_t i = 0; i < first.size(); ++i)
    {
        a.advance();
        ASSERT_EQ (a.value (5), first[i]) << i;
    }
}

TEST (ReverbCore, ZeroModulationDepthStillMovesTheReads)
{
    auto settings = typicalSettings();
    settings.modulationDepth = 0.0f;
    auto core = makeCore (44100.0, settings);
    // The read position stays within a few samples over two seconds, so it is a distance from the
    // write point and not a running index. The start values are outside any reading expected here.
    float lo = 1.0e9f, hi = 0.0f;
    for (int i = 0; i < 44100 * 2; ++i)
    {
        float l, r;
        core->process (0.0f, 0.0f, l, r);
        lo = std::min (lo, core->getReadPosition (3));
        hi = std::max (hi, core->getReadPosition (3));
    }
    // This is 8.82 samples. A modulation value between -1 and 1 can swing the read by at most
    // twice that, 17.64 samples, and the test wants at least 4.41. The extra 0.001 allows for
    // float rounding.
    const auto depth = 0.0002f * 44100.0f; // the floor of 0.2 ms
    EXPECT_GT (hi - lo, 0.5f * depth);
    EXPECT_LE (hi - lo, 2.0f * depth + 1.0e-3f);
}

/** RMS in dB of the left output over the next numSamples with the given input. */
template <typename Input>
double renderRmsDb (ember::ReverbCore& core, int numSamples, Input input)
{
    double sum = 0;
    for (int i = 0; i < numSamples; ++i)
    {
        float l, r;
        // The input is called twice per sample, so it should depend on the index alone. A random
        // source would give the two channels different values.
        core.process (input (i), input (i), l, r);
        sum += (double) l * l;
    }
    // The tiny offset keeps the logarithm finite: pure silence reads -300 dB.
    return 10.0 * std::log10 (sum / numSamples + 1.0e-30);
}

TEST (ReverbCore, FrozenTailKeepsItsLevelAndShutsOutNewInput)
{
    constexpr double rate = 44100.0;
    auto settings = typicalSettings();
    auto frozen = makeCore (rate, settings);
    auto twin = makeCore (rate, settings);
    const auto tone = [] (int i) { return 0.25f * (float) std::sin (2.0 * 3.141592653589793 * 220.0 * i / rate); };
    std::mt19937 random (5);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    // Both cores hear the tone from index 0 with freeze still off, because settings reach a core
    // only through setSettings. The flag already being set on the second pass therefore does not
    // affect the twin's first second.
    for (auto* core : { frozen.get(), twin.get() })
    {
        renderRmsDb (*core, (int) rate, tone);
        settings.freeze = true;
        core->setSettings (settings);
    }

    // The twin hears silence after the freeze, the frozen one a loud new signal.
    const int rampSamples = (int) (0.02 * rate) + 1;
    // The input gain needs 20 ms to close (882 samples here, plus one), so both cores must hear
    // the same input until then; a difference would enter the loop and break the exact comparison.
    // The first second held 220 whole cycles, so restarting the tone at index 0 makes no phase
    // jump.
    for (int i = 0; i < rampSamples; ++i)
    {
        float l, r, l2, r2;
        frozen->process (tone (i), tone (i), l, r);
        twin->process (tone (i), tone (i), l2, r2);
    }
    for (int i = 0; i < (int) rate; ++i)
    {
        float l, r, l2, r2;
        frozen->process (noise (random), noise (random), l, r);
        twin->process (0.0f, 0.0f, l2, r2);
        ASSERT_EQ (l, l2) << i;
        ASSERT_EQ (r, r2) << i;
    }

    // The energy circulating in the lines holds second by second; what the two output taps
    // see of it beats a little with the tone, so the output is judged over 5 s windows.
    struct Levels
    {
        double loopDb, outputDb;
    };
    // Each call continues the same frozen core from where the last one stopped, so the
    // measurements cover consecutive stretches of one tail. The loop figure sums the squares of
    // the inputs to all lines, the output figure those of both channels.
    const auto measure = [&frozen] (double seconds)
    {
        double loop = 0, output = 0;
        const auto n = (int) (seconds * rate);
        for (int i = 0; i < n; ++i)
        {
            float l, r;
            frozen->process (0.0f, 0.0f, l, r);
            output += (double) l * l + (double) r * r;
            for (int line = 0; line < ember::ReverbCore::numLines; ++line)
                loop += (double) frozen->getLastLineInputs()[line] * frozen->getLastLineInputs()[line];
        }
        return Levels { 10.0 * std::log10 (loop / n), 10.0 * std::log10 (output / n) };
    };
    const auto reference = measure (1.0);
    // A level can also hold steady near silence, so the tail must first be clearly audible.
    EXPECT_GT (reference.outputDb, -40.0);
    // Each second is compared with the first reading and not with the one before it, so a slow
    // drift adds up and fails once it passes 0.5 dB.
    for (int second = 0; second < 30; ++second)
        ASSERT_NEAR (measure (1.0).loopDb, reference.loopDb, 0.5) << second;
    const auto firstWindow = measure (5.0).outputDb;
    for (int window = 0; window < 6; ++window)
        ASSERT_NEAR (measure (5.0).outputDb, firstWindow, 0.5) << window;
}

TEST (ReverbCore, FreezeToggledWithin20msNeverStepsTheInputGain)
{
    constexpr double rate = 48000.0;
    auto settings = typicalSettings();
    auto core = makeCore (rate, settings);
    // A full ramp takes 960 samples at 48 kHz, so the gain may change by at most 1/960 per sample.
    const auto step = (float) (1.0 / (0.02 * rate));
    float previous = core->getInputGain();
    float lowest = previous;
    for (int toggle = 0; toggle < 6; ++toggle)
    {
        settings.freeze = ! settings.freeze;
        core->setSettings (settings);
        // Freeze flips every 336 samples, well before the ramp ends. From a gain of 1, that allows
        // a fall of 336/960 = 0.35, to about 0.65, which lies between the two limits checked at
        // the end.
        for (int i = 0; i < (int) (0.007 * rate); ++i)
        {
            float l, r;
            core->process (0.1f, 0.1f, l, r);
            ASSERT_LE (std::abs (core->getInputGain() - previous), step * 1.0001f);
            previous = core->getInputGain();
            lowest = std::min (lowest, previous);
        }
    }
    EXPECT_LT (lowest, 0.8f) << "the ramp did move";
    EXPECT_GT (lowest, 0.0f) << "and turned around before closing";
}

TEST (ReverbCore, HugeInputsKeepLineInputsBelow16AndTheOutputFinite)
{
    auto core = makeCore (48000.0);
    std::mt19937 random (9);
    std::uniform_real_distribution<float> noise (-1.0e6f, 1.0e6f);
    float peak = 0.0f;
    for (int i = 0; i < 48000; ++i)
    {
        float l, r;
        core->process (noise (random), noise (random), l, r);
        ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << i;
        for (int line = 0; line < ember::ReverbCore::numLines; ++line)
            peak = std::max (peak, std::abs (core->getLastLineInputs()[line]));
    }
    // The two bounds work together: the upper one is the promise, the lower one shows that the
    // input was loud enough to test it.
    EXPECT_LT (peak, 16.0f);
    EXPECT_GT (peak, 8.0f) << "the limiter was reached";
}

TEST (ReverbCore, SizeJumpGlidesTheReadPositionsWithoutAStep)
{
    constexpr double rate = 48000.0;
    auto settings = typicalSettings();
    settings.size = 0.5f;
    // Zero depth leaves only the small minimum movement of the reads, so the steps measured below
    // come almost wholly from the glide.
    settings.modulationDepth = 0.0f;
    auto core = makeCore (rate, settings);
    float l, r;
    // One sample is processed at the old size, so the change reaches a core that is already
    // running.
    core->process (0.0f, 0.0f, l, r);
    settings.size = 2.5f;
    core->setSettings (settings);
    EXPECT_TRUE (core->isGliding());

    float previous = core->getReadPosition (15);
    float largestStep = 0.0f;
    for (int i = 0; i < (int) (2.0 * rate); ++i)
    {
        core->process (0.0f, 0.0f, l, r);
        largestStep = std::max (largestStep, std::abs (core->getReadPosition (15) - previous));
        previous = core->getReadPosition (15);
        if (i == (int) (0.15 * rate))
        {
            EXPECT_LT (core->getCurrentLateLength (15), 0.5f * 73.9f * 2.5f * 0.001f * (float) rate)
                << "still on its way after 150 ms";
        }
    }
    // The delay must grow by less than one sample per sample, so that the read point keeps moving
    // forward through the stored signal.
    EXPECT_LT (largestStep, 1.0f);
    EXPECT_GT (largestStep, 0.1f) << "it did move";
    // The comparison is exact, so the glide has to end on its target and not merely come close to
    // it.
    EXPECT_EQ (core->getCurrentLateLength (15), 73.9f * 2.5f * 0.001f * (float) rate) << "and landed";
    EXPECT_FALSE (core->isGliding());
}
} // namespace

namespace
{
TEST (ReverbCore, BlockProcessingEqualsSampleBySample)
{
    auto settings = typicalSettings();
    auto bySample = makeCore (44100.0, settings);
    auto byBlock = makeCore (44100.0, settings);
    std::mt19937 random (11);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    // Odd block lengths, a size change that glides, and freeze on and off again.
    const int blockLengths[] { 1, 7, 64, 65, 200, 511, 3 };
    for (int round = 0; round < 40; ++round)
    {
        // The second size change comes in round 25 and freeze in round 30, just 722 samples or 16
        // ms later. Freeze is released 843 samples after that, short of the 882 of a full gain
        // ramp, so block processing must also handle a ramp that turns back.
        if (round == 10 || round == 25)
        {
            settings.size = round == 10 ? 1.7f : 0.6f;
            bySample->setSettings (settings);
            byBlock->setSettings (settings);
        }
        if (round == 30 || round == 35)
        {
            settings.freeze = round == 30;
            bySample->setSettings (settings);
            byBlock->setSettings (settings);
        }
        const auto n = blockLengths[round % 7];
        std::vector<float> inL ((size_t) n), inR ((size_t) n), outL ((size_t) n), outR ((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            inL[(size_t) i] = noise (random);
            inR[(size_t) i] = noise (random);
        }
        byBlock->processBlock (inL.data(), inR.data(), outL.data(), outR.data(), n);
        for (int i = 0; i < n; ++i)
        {
            float l, r;
            bySample->process (inL[(size_t) i], inR[(size_t) i], l, r);
            // Equality is exact, so splitting the input into blocks may not change the order of
            // the arithmetic or the sample at which a glide or ramp advances.
            ASSERT_EQ (outL[(size_t) i], l) << "round " << round << " sample " << i;
            ASSERT_EQ (outR[(size_t) i], r) << "round " << round << " sample " << i;
        }
    }
}
} // namespace

namespace
{
/** Every lane width runs the same arithmetic in the same order as four (SSE2): a session renders
    to the same samples on every processor. Gliding sizes down to the smallest (allpasses shorter
    than the lanes), a new diffusion, a new decay, freeze on and off, runs of every length, at a
    common and an odd rate. */
class LaneWidths : public testing::TestWithParam<ember::simd::Lanes>
{};

TEST_P (LaneWidths, GiveTheSameSamplesAsFour)
{
    const auto lanes = GetParam();
    // The comparison relies on the enumerators running from narrow to wide. The skip leaves the
    // test at once, so useLanes is not asked for a width the processor lacks.
    if (ember::simd::widestLanes() < lanes)
        GTEST_SKIP() << "this processor (or this build) has not so many lanes";

    for (const auto rate : { 48000.0, 22050.0 })
    {
        auto settings = typicalSettings();
        auto four = makeCore (rate, settings);
        auto wide = makeCore (rate, settings);
        // A new core picks the widest lanes by itself. Both cores are then pinned to a width, so
        // the reference runs on four even where more are available.
        EXPECT_EQ (wide->getLanes(), ember::simd::widestLanes());
        four->useLanes (ember::simd::Lanes::four);
        wide->useLanes (lanes);

        std::mt19937 random (5);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        const int blockLengths[] { 1, 7, 64, 65, 200, 511, 3, 1024 };
        for (int round = 0; round < 64; ++round)
        {
            // Settings change in rounds 4, 12, 20 and so on, each before a 200-sample block. The
            // size goes 2.2, 0.3, 2.2, 0.16 and repeats. Freeze is set in round 36 and released in
            // round 44.
            if (round % 8 == 4)
            {
                settings.size = round % 16 == 4 ? 2.2f : round % 32 == 12 ? 0.3f : 0.16f;
                settings.diffusion = round % 24 == 4 ? 0.2f : 1.0f;
                settings.decay = 0.5f + (float) (round % 5);
                settings.modulationDepth = (float) (round % 3) / 2.0f;
                settings.freeze = round == 36;
                four->setSettings (settings);
                wide->setSettings (settings);
            }
            const auto n = blockLengths[round % 8];
            std::vector<float> inL ((size_t) n), inR ((size_t) n), l4 ((size_t) n), r4 ((size_t) n), l ((size_t) n),
                r ((size_t) n);
            for (int i = 0; i < n; ++i)
            {
                // The last 16 rounds are silent, so they compare the decaying tail alone, after
                // the freeze has been released.
                inL[(size_t) i] = round < 48 ? noise (random) : 0.0f;
                inR[(size_t) i] = round < 48 ? noise (random) : 0.0f;
            }
            four->processBlock (inL.data(), inR.data(), l4.data(), r4.data(), n);
            wide->processBlock (inL.data(), inR.data(), l.data(), r.data(), n);
            ASSERT_EQ (l4, l) << rate << " Hz, round " << round;
            ASSERT_EQ (r4, r) << rate << " Hz, round " << round;
        }
    }
}

// The names must be unique within the suite, and this generator tells just two widths apart: a
// third value would need a name of its own.
INSTANTIATE_TEST_SUITE_P (ReverbCore, LaneWidths,
                          testing::Values (ember::simd::Lanes::eight, ember::simd::Lanes::sixteen),
                          [] (const testing::TestParamInfo<ember::simd::Lanes>& param)
                          { return param.param == ember::simd::Lanes::eight ? "Eight" : "Sixteen"; });
} // namespace
