/*
 * Feeds whole signals through a reverb processor block by block and joins the output into vectors
 * of the same length. Call prepare() before process(); successive process() calls carry on from
 * the state the last one left, so a tail runs into the next call. The clock that moves on after
 * each block is static and shared by every harness in the program. The free functions make inputs
 * that are the same on each run.
 */
#pragma once

#include "ParameterAccess.h"
#include "ProbeProcessor.h"
#include "ember/plugin/EmberProcessor.h"

#include <vector>

namespace tundra::test
{
/** Drives the reverb processor as a host would, offline: a manual clock keeps slow tests from
    looking like host pauses, and audio goes through in host-sized blocks. */
class ReverbHarness
{
public:
    explicit ReverbHarness (double sampleRate = 48000.0, int blockSize = 256, bool withSidechain = false)
        : rate (sampleRate),
          block (blockSize)
    {
        processor.setMillisecondClock (&ManualClock::read);
        if (withSidechain)
        {
            auto layout = processor.getBusesLayout();
            // Input bus 1 is the sidechain. process() passes a key on only when the buffer has at
            // least four channels.
            layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
            processor.setBusesLayout (layout);
        }
    }

    void set (const juce::String& id, float plain) { setPlainValue (processor.getValueTreeState(), id, plain); }

    void prepare() { processor.prepareToPlay (rate, block); }

    /** Processes left/right (and an optional key) in blocks; blockSizes cycles if given. */
    std::vector<float> process (const std::vector<float>& left, const std::vector<float>& right,
                                std::vector<float>& outRight, const std::vector<float>* keyL = nullptr,
                                const std::vector<float>* keyR = nullptr, std::vector<int> blockSizes = {})
    {
        if (blockSizes.empty())
            blockSizes.push_back (block);
        const auto total = left.size();
        std::vector<float> outLeft (total);
        outRight.assign (total, 0.0f);
        // Input and output share one buffer, so it needs the larger of the two channel counts.
        const auto channels = std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
        juce::MidiBuffer midi;
        size_t start = 0;
        for (size_t b = 0; start < total; ++b)
        {
            // The last block is cut to what remains: 600 samples in blocks of 256 go as 256, 256
            // and 88. Block sizes must be positive, and the right and key signals at least as long
            // as the left.
            const auto n = std::min ((size_t) blockSizes[b % blockSizes.size()], total - start);
            juce::AudioBuffer<float> buffer (channels, (int) n);
            buffer.clear();
            for (size_t i = 0; i < n; ++i)
            {
                buffer.setSample (0, (int) i, left[start + i]);
                if (channels > 1)
                    buffer.setSample (1, (int) i, right[start + i]);
                if (keyL != nullptr && channels >= 4)
                {
                    buffer.setSample (2, (int) i, (*keyL)[start + i]);
                    buffer.setSample (3, (int) i, (*keyR)[start + i]);
                }
            }
            processor.processBlock (buffer, midi);
            // The extra millisecond makes up for rounding down, so even a block shorter than a
            // millisecond moves the clock: 256 samples at 48 kHz give 5 + 1.
            ManualClock::nowMs += (juce::uint32) (1000.0 * (double) n / rate) + 1;
            for (size_t i = 0; i < n; ++i)
            {
                outLeft[start + i] = buffer.getSample (0, (int) i);
                // With a mono output both results hold the same channel.
                outRight[start + i] = buffer.getSample (processor.getTotalNumOutputChannels() > 1 ? 1 : 0, (int) i);
            }
            start += n;
        }
        return outLeft;
    }

    double rate;
    int block;
    ember::EmberProcessor processor;
};

// The length must be at least one, as the first sample is always written.
inline std::vector<float> impulse (size_t length, float height = 1.0f)
{
    std::vector<float> x (length, 0.0f);
    x[0] = height;
    return x;
}

// Uniform noise between -level and level, fixed by the seed.
inline std::vector<float> noise (size_t length, unsigned seed, float level = 0.5f)
{
    juce::Random random ((juce::int64) seed);
    std::vector<float> x (length);
    for (auto& v : x)
        v = (random.nextFloat() * 2.0f - 1.0f) * level;
    return x;
}
} // namespace tundra::test
