// The reverb core at 48 kHz with typical settings, in 512-sample blocks: per stereo sample while
// static (on the widest lanes the processor has and on each width it runs) and while gliding,
// and per block with new settings every block (the decay solver's share).
#include "ember/dsp/ReverbCore.h"
#include "ember/dsp/SettingsMapping.h"
#include "BenchTools.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <random>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

ember::CoreSettings typical()
{
    ember::CoreSettings s;
    s.size = 1.0f;
    s.decay = 2.2f;
    s.lowDecayFactor = 1.3f;
    s.highDecayFactor = 0.43f;
    s.modulationDepth = 0.3f;
    s.diffusion = 0.8f;
    return s;
}

void reportPerSample (benchmark::State& state)
{
    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["ns_per_stereo_sample"] = benchmark::Counter (
        (double) state.iterations() * blockSize, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

struct CoreFixture
{
    CoreFixture()
    {
        core.prepare (rate, ember::largestCoreSize());
        core.setSettings (typical());
        std::mt19937 random (1);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        for (auto& x : input)
            x = noise (random);
    }

    void runWholeBlock() noexcept
    {
        core.processBlock (input.data(), input.data(), outL.data(), outR.data(), blockSize);
        benchmark::DoNotOptimize (outL.data());
        benchmark::DoNotOptimize (outR.data());
    }

    ember::ReverbCore core;
    std::array<float, blockSize> input {}, outL {}, outR {};
};

void BM_CoreStaticBlock (benchmark::State& state)
{
    CoreFixture f;
    for (auto _ : state)
        f.runWholeBlock();
    reportPerSample (state);
}

/** The same on the lanes the first argument gives (4 for SSE2, 8 for AVX2, 16 for AVX-512), as
    on processors without the wider ones, at the size the second gives in hundredths: at the
    smallest some allpasses are shorter than the lanes. */
void BM_CoreStaticBlockOnLanes (benchmark::State& state)
{
    const auto lanes = state.range (0) == 16  ? ember::simd::Lanes::sixteen
                       : state.range (0) == 8 ? ember::simd::Lanes::eight
                                              : ember::simd::Lanes::four;
    if (ember::simd::widestLanes() < lanes)
    {
        state.SkipWithError ("this processor has not so many lanes");
        return;
    }
    CoreFixture f;
    auto settings = typical();
    settings.size = (float) state.range (1) / 100.0f;
    f.core.snapOnNextSettings();
    f.core.setSettings (settings);
    f.core.finishSolving();
    f.core.useLanes (lanes);
    for (auto _ : state)
        f.runWholeBlock();
    reportPerSample (state);
}

void BM_CoreGliding (benchmark::State& state)
{
    CoreFixture f;
    auto settings = typical();
    int block = 0;
    for (auto _ : state)
    {
        // A new size every half second keeps the lengths on the move without solving every block.
        if (block++ % 47 == 0)
        {
            settings.size = settings.size == 1.0f ? 1.6f : 1.0f;
            f.core.setSettings (settings);
        }
        f.runWholeBlock();
    }
    reportPerSample (state);
}

void BM_CoreNewSettingsEveryBlock (benchmark::State& state)
{
    CoreFixture f;
    auto settings = typical();
    int block = 0;
    for (auto _ : state)
    {
        settings.decay = 1.0f + (float) (block++ % 16) * 0.25f;
        f.core.setSettings (settings);
        f.runWholeBlock();
    }
    reportPerSample (state);
}

void BM_DecaySolveAllLines (benchmark::State& state)
{
    ember::ReverbCore core;
    core.prepare (rate, ember::largestCoreSize());
    auto settings = typical();
    int n = 0;
    for (auto _ : state)
    {
        settings.decay = 1.0f + (float) (n++ % 16) * 0.25f;
        core.setSettings (settings);
        core.finishSolving();
    }
}

/** The dearest settings change: the darkest High Decay over the longest Decay at the largest
    size, where the solver must also pull the mid target down to keep the grid's peak in check.
    Against the time a 256-sample block lasts at 48 kHz. */
void BM_DecaySolveDarkestCorner (benchmark::State& state)
{
    ember::ReverbCore core;
    core.prepare (rate, ember::largestCoreSize());
    auto settings = typical();
    settings.size = ember::largestCoreSize();
    settings.lowDecayFactor = 1.2f;
    settings.highDecayFactor = 0.1f;
    int n = 0;
    for (auto _ : state)
    {
        settings.decay = (n++ % 2) == 0 ? 20.0f : 19.5f; // a new solve every time
        core.setSettings (settings);
        core.finishSolving();
    }
    // Half of it falls in each of two blocks.
    state.counters["share_of_256_block"] = benchmark::Counter (
        (double) state.iterations() * 256.0 / rate, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** The dearest 32-sample block of the first 4096 samples after a reset that brings new settings,
    where every line must be solved before the signal reaches it: at the sample rate and size
    (in hundredths) the arguments give, short lines first. Against the block's period. */
void BM_WorstBlockAfterReset (benchmark::State& state)
{
    constexpr int block = 32;
    const auto sampleRate = (double) state.range (0);
    ember::ReverbCore core;
    core.prepare (sampleRate, ember::largestCoreSize());
    auto settings = typical();
    settings.size = (float) state.range (1) / 100.0f;
    std::array<float, block> in {}, outL {}, outR {};
    in[0] = 1.0f;
    double worstSum = 0.0;
    int n = 0;
    for (auto _ : state)
    {
        settings.decay = (n++ % 2) == 0 ? 2.2f : 2.3f; // a new solve every time
        core.reset();
        core.snapOnNextSettings();
        core.setSettings (settings);
        double worstHere = 0.0;
        for (int b = 0; b < 4096 / block; ++b)
        {
            const auto start = ember::bench::threadSeconds();
            core.processBlock (in.data(), in.data(), outL.data(), outR.data(), block);
            worstHere = std::max (worstHere, ember::bench::threadSeconds() - start);
            benchmark::DoNotOptimize (outL.data());
        }
        state.SetIterationTime (worstHere);
        worstSum += worstHere;
    }
    // The mean over the resets of each one's dearest block: a single preemption or page fault
    // would otherwise stand for all of them.
    const auto worst = worstSum / (double) state.iterations();
    state.counters["worst_us"] = 1.0e6 * worst;
    state.counters["worst_share_of_period"] = worst / (block / sampleRate);
}
} // namespace

BENCHMARK (BM_WorstBlockAfterReset)
    ->Args ({ 48000, 30 })
    ->Args ({ 48000, 16 })
    ->Args ({ 22050, 16 })
    ->Args ({ 8000, 100 })
    ->Iterations (300)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_CoreStaticBlock);
BENCHMARK (BM_CoreStaticBlockOnLanes)->ArgsProduct ({ { 4, 8, 16 }, { 100, 16 } });
BENCHMARK (BM_CoreGliding);
BENCHMARK (BM_CoreNewSettingsEveryBlock);
BENCHMARK (BM_DecaySolveAllLines);
BENCHMARK (BM_DecaySolveDarkestCorner)->Unit (benchmark::kMillisecond);
