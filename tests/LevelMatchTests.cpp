/*
 * Checks the loudness filter's coefficients at 48 kHz, then drives the level matcher with sines of
 * known level and compares its gain with closed-form curves. The fixture feeds 10 ms blocks and
 * notes the gain after each, so a position in the returned list is a point in time. Matcher and
 * sine phase persist between runs within a test, which lets one run settle the gain and the next
 * show how it holds or glides back.
 */
#include "atlas/processor/LevelMatcher.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;

TEST (KWeighting, MatchesTheStandardsCoefficientsAt48k)
{
    atlas::KWeightingFilter filter;
    filter.prepare (rate);
    const auto& shelf = filter.stage (0);
    EXPECT_NEAR (shelf.b0, 1.53512485958697, 1.0e-10);
    EXPECT_NEAR (shelf.b1, -2.69169618940638, 1.0e-10);
    EXPECT_NEAR (shelf.b2, 1.19839281085285, 1.0e-10);
    EXPECT_NEAR (shelf.a1, -1.69065929318241, 1.0e-10);
    EXPECT_NEAR (shelf.a2, 0.73248077421585, 1.0e-10);
    const auto& highPass = filter.stage (1);
    // Exact integers, so compared without tolerance: 1 - 2 + 1 = 0 puts the filter's zeros at DC,
    // and a constant offset adds no loudness.
    EXPECT_EQ (highPass.b0, 1.0);
    EXPECT_EQ (highPass.b1, -2.0);
    EXPECT_EQ (highPass.b2, 1.0);
    EXPECT_NEAR (highPass.a1, -1.99004745483398, 1.0e-10);
    EXPECT_NEAR (highPass.a2, 0.99007225036621, 1.0e-10);
}

/** Feeds a 1 kHz sine at dryLevel as the dry input and the same sine at wetLevel as the
    product, and records the published gain after every 10 ms block. */
class Matcher : public ::testing::Test
{
protected:
    void SetUp() override { matcher.prepare (rate); }

    // Entry b of the result is the gain at (b + 1) * 10 ms, so entry 99 belongs to 1 s.
    std::vector<float> run (double seconds, float dryLevel, float wetLevel, bool enabled)
    {
        constexpr int block = 480;
        std::vector<float> gains;
        juce::AudioBuffer<float> dry (2, block), wet (2, block);
        for (int b = 0; b < (int) std::lround (seconds * rate / block); ++b)
        {
            for (int i = 0; i < block; ++i, ++phase)
            {
                const auto s =
                    (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (double) phase / rate);
                for (int c = 0; c < 2; ++c)
                {
                    dry.setSample (c, i, s * dryLevel);
                    wet.setSample (c, i, s * wetLevel);
                }
            }
            matcher.process (dry, wet, 2, block, enabled);
            // Copied after processing, which scales wet in place; wet is refilled for every block,
            // so gains never compound.
            lastWet.makeCopyOf (wet);
            lastDry.makeCopyOf (dry);
            gains.push_back (matcher.getGainDb());
        }
        return gains;
    }

    atlas::LevelMatcher matcher;
    juce::AudioBuffer<float> lastWet, lastDry;
    long phase = 0;
};

TEST_F (Matcher, OffFromTheStartLeavesTheOutputUntouched)
{
    run (0.5, 0.5f, 1.0f, false);
    EXPECT_EQ (matcher.getGainDb(), 0.0f);
    // Doubling is exact in float, so equality holds to the bit only while no gain touches the
    // product.
    for (int i = 0; i < lastWet.getNumSamples(); ++i)
        ASSERT_EQ (lastWet.getSample (0, i), lastDry.getSample (0, i) * 2.0f);
}

TEST_F (Matcher, LouderProductHoldsFor500msThenApproachesTheInputWithA1500msTimeConstant)
{
    const auto gains = run (4.0, 0.25f, 0.5f, true); // wet 6.02 dB louder
    for (size_t b = 0; b < 49; ++b)                  // blocks ending before 500 ms
        ASSERT_EQ (gains[b], 0.0f) << b;

    // The target is -6.02 dB, a factor g of 0.5. The glide is exponential in the linear factor,
    // not in dB: at 2 s it is 0.5 + 0.5 / e = 0.684, or -3.30 dB.
    const auto target = -20.0 * std::log10 (2.0);
    const auto expectedAt = [&] (double t)
    {
        const auto g = std::pow (10.0, target / 20.0);
        return 20.0 * std::log10 (g + (1.0 - g) * std::exp (-(t - 0.5) / 1.5));
    };
    EXPECT_NEAR (gains[99], expectedAt (1.0), 0.1);  // at 1 s
    EXPECT_NEAR (gains[199], expectedAt (2.0), 0.1); // at 2 s, one time constant in
    EXPECT_NEAR (gains[399], expectedAt (4.0), 0.1);
}

TEST_F (Matcher, GainIsLimitedTo24dB)
{
    // The product is 30 dB quieter, so a full match would need +30 dB.
    run (20.0, 0.5f, 0.5f * std::pow (10.0f, -30.0f / 20.0f), true);
    EXPECT_NEAR (matcher.getGainDb(), 24.0f, 0.05f);
}

TEST_F (Matcher, SilentInputHoldsTheGain)
{
    run (10.0, 0.0f, 0.5f, true); // an effect sounding over digital silence: nothing to match
    EXPECT_EQ (matcher.getGainDb(), 0.0f);
    matcher.prepare (rate);
    run (10.0, 0.25f, 0.0f, true); // and a silent effect
    EXPECT_EQ (matcher.getGainDb(), 0.0f);
}

TEST_F (Matcher, SilenceAfterMatchingHoldsTheMatchedGain)
{
    // 14.5 s of glide is over nine time constants, leaving well under 0.01 dB to go.
    run (15.0, 0.25f, 0.5f, true);
    const auto settled = matcher.getGainDb();
    ASSERT_NEAR (settled, -6.02f, 0.01f);
    run (10.0, 0.0f, 0.0f, true); // playback stops
    EXPECT_NEAR (matcher.getGainDb(), settled, 0.01f);
}

TEST_F (Matcher, SwitchingOffGlidesBackTo0dB)
{
    run (15.0, 0.25f, 0.5f, true);
    ASSERT_NEAR (matcher.getGainDb(), -6.02f, 0.01f);
    const auto gains = run (1.5, 0.25f, 0.5f, false);
    EXPECT_LT (gains.front(), -5.9f) << "no jump";
    for (size_t b = 1; b < gains.size(); ++b)
        ASSERT_GE (gains[b], gains[b - 1]);
    // Going back has no 500 ms hold: 1.5 s is one whole time constant, giving 1 - 0.5 / e = 0.816,
    // or -1.77 dB.
    EXPECT_NEAR (gains.back(), 20.0 * std::log10 (1.0 - 0.5 * std::exp (-1.0)), 0.1);
    run (30.0, 0.25f, 0.5f, false);
    // Exact equality: the glide must land on 0 dB, not just come near it.
    EXPECT_EQ (matcher.getGainDb(), 0.0f);
}

TEST_F (Matcher, MonoProductOnlyTheFirstChannelIsScaled)
{
    constexpr int block = 480;
    juce::AudioBuffer<float> dry (1, block), wet (2, block);
    for (int b = 0; b < 1500; ++b) // 15 s: settled
    {
        for (int i = 0; i < block; ++i)
        {
            const auto s =
                0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (b * block + i) / rate);
            dry.setSample (0, i, s);
            wet.setSample (0, i, 2.0f * s);
            wet.setSample (1, i, 2.0f * s);
        }
        matcher.process (dry, wet, 1, block, true);
    }
    // A block holds ten whole periods of 48 samples, so its magnitude is the sine's full
    // amplitude.
    EXPECT_NEAR (wet.getMagnitude (0, 0, block), 0.25f, 0.01f);
    EXPECT_NEAR (wet.getMagnitude (1, 0, block), 0.5f, 1.0e-6f);
}
} // namespace
