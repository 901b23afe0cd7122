// What the framework's block frame costs around the product, per 512-sample stereo block.
#include "ember/plugin/EmberProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
// Shared body of the three benchmarks below. Each of the other two turns on one flag, so its time
// less the plain run's is what that flag adds.
void runFrame (benchmark::State& state, bool delta, bool match)
{
    ember::EmberProcessor processor;
    constexpr int blockSize = 512;
    processor.prepareToPlay (48000.0, blockSize);
    processor.deltaEnabled = delta;
    processor.matchEnabled = match;

    juce::AudioBuffer<float> noise (2, blockSize), buffer (2, blockSize);
    // The fixed seed gives every variant the same noise, between -0.5 and 0.5.
    juce::Random random (1);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            noise.setSample (c, i, random.nextFloat() - 0.5f);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        // processBlock works in place, so without this copy each block would be fed the previous
        // output. The copy is timed in all variants alike.
        buffer.makeCopyOf (noise, true); // fresh input each block, without reallocating
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    // Counts samples per channel, 512 a block, so items per second divided by 48000 is the
    // real-time factor.
    state.SetItemsProcessed (state.iterations() * blockSize);
}

void BM_FramePlain (benchmark::State& state) { runFrame (state, false, false); }
void BM_FrameDelta (benchmark::State& state) { runFrame (state, true, false); }
void BM_FrameMatch (benchmark::State& state) { runFrame (state, false, true); }
} // namespace

BENCHMARK (BM_FramePlain);
BENCHMARK (BM_FrameDelta);
BENCHMARK (BM_FrameMatch);
