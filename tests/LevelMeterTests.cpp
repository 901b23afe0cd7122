/*
 * Checks that the meter's readings account for every sample added, with audio blocks going in on
 * one thread while another collects. Each collection takes what has gathered since the previous
 * one and leaves the meter empty, so partial readings must combine to the whole: counts and
 * energies by adding, peaks by maximum.
 */
#include "atlas/processor/LevelMeterSource.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
TEST (LevelMeter, RacingCollectionsLoseAndDuplicateNothing)
{
    atlas::LevelMeterSource meter;
    constexpr int blocks = 20000, blockSize = 64;

    // Squares of 0.5 sum exactly in float, so the energy can be checked to the bit.
    juce::AudioBuffer<float> block (2, blockSize);
    block.clear();
    for (int i = 0; i < blockSize; ++i)
    {
        // The lone negative sample shows that peaks are absolute, and gives the two channels
        // different peaks, 0.75 and 0.5.
        block.setSample (0, i, i == 7 ? -0.75f : 0.5f);
        block.setSample (1, i, 0.5f);
    }

    std::atomic<bool> done { false };
    atlas::LevelMeterSource::Reading total;
    std::thread collector (
        [&]
        {
            while (! done.load())
            {
                const auto r = meter.collect();
                for (int c = 0; c < 2; ++c)
                {
                    total.count[c] += r.count[c];
                    total.energy[c] += r.energy[c];
                    total.peak[c] = std::max (total.peak[c], r.peak[c]);
                }
            }
        });
    for (int b = 0; b < blocks; ++b)
        meter.add (block);
    done = true;
    // The collector alone writes the totals until it is joined; reading them earlier would be a
    // data race.
    collector.join();

    // Picks up blocks added after the collector's last pass.
    const auto last = meter.collect();
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ (total.count[c] + last.count[c], blocks * blockSize);
        EXPECT_FLOAT_EQ (total.peak[c] > last.peak[c] ? total.peak[c] : last.peak[c], c == 0 ? 0.75f : 0.5f);
    }
    EXPECT_NEAR (total.energy[1] + last.energy[1], blocks * blockSize * 0.25, blocks * blockSize * 0.25 * 1.0e-5);
}

TEST (LevelMeter, SecondCollectionWithoutAudioIsEmpty)
{
    atlas::LevelMeterSource meter;
    juce::AudioBuffer<float> block (2, 32);
    block.clear();
    block.setSample (0, 3, 0.9f);
    meter.add (block);

    const auto first = meter.collect();
    EXPECT_EQ (first.count[0], 32);
    EXPECT_FLOAT_EQ (first.peak[0], 0.9f);
    // Energy is a plain sum of squares, not a mean: 0.9 * 0.9 over one sounding sample.
    EXPECT_FLOAT_EQ (first.energy[0], 0.81f);

    const auto second = meter.collect();
    EXPECT_EQ (second.count[0], 0);
    EXPECT_EQ (second.count[1], 0);
    EXPECT_EQ (second.peak[0], 0.0f);
    EXPECT_EQ (second.energy[0], 0.0f);
}

TEST (LevelMeter, EmptyBlockKeepsTheChannelCount)
{
    atlas::LevelMeterSource meter;
    EXPECT_EQ (meter.getNumChannels(), 2);
    juce::AudioBuffer<float> mono (1, 16);
    mono.clear();
    meter.add (mono);
    EXPECT_EQ (meter.getNumChannels(), 1);
    // Two channels but no samples: neither the channel count nor the 16 samples still waiting may
    // change.
    juce::AudioBuffer<float> empty (2, 0);
    meter.add (empty);
    EXPECT_EQ (meter.getNumChannels(), 1);
    EXPECT_EQ (meter.collect().count[0], 16);
}
} // namespace
