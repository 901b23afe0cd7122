// The whole reverb processor at 48 kHz in 256-sample stereo blocks, as real-time factors
// (audio seconds per CPU second), with JUCE's Freeverb (juce::Reverb, which juce::dsp::Reverb
// wraps) on the same input as a reference.
#include "BenchTools.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

juce::AudioBuffer<float> makeNoise()
{
    juce::AudioBuffer<float> noise (2, blockSize);
    juce::Random random (1);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            noise.setSample (c, i, (random.nextFloat() - 0.5f) * 0.5f);
    return noise;
}

void reportRealTime (benchmark::State& state)
{
    state.counters["realtime_factor"] =
        benchmark::Counter ((double) state.iterations() * blockSize / rate, benchmark::Counter::kIsRate);
}

using ember::bench::set;

/** A prepared processor with its settings, playing the noise block by block. */
struct ProcessorRun
{
    explicit ProcessorRun (std::initializer_list<std::pair<const char*, float>> settings = {})
    {
        for (const auto& [id, value] : settings)
            set (processor, id, value);
        processor.prepareToPlay (rate, blockSize);
    }

    void play (bool silent = false)
    {
        if (silent)
            buffer.clear();
        else
            buffer.makeCopyOf (noise, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    ember::EmberProcessor processor;
    const juce::AudioBuffer<float> noise = makeNoise();
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
};

void BM_ReverbDefaults (benchmark::State& state)
{
    ProcessorRun run;
    for (auto _ : state)
        run.play();
    reportRealTime (state);
}

void BM_ReverbHeavy (benchmark::State& state)
{
    ProcessorRun run { { "style", 4.0f }, { "size", 100.0f }, { "decay", 20.0f }, { "modulation", 100.0f } };
    int block = 0;
    for (auto _ : state)
    {
        // Ducking and both cuts always on the move.
        const auto phase = (float) (block++ % 40) / 40.0f;
        set (run.processor, "ducking", 20.0f + 60.0f * phase);
        set (run.processor, "lowCut", 60.0f + 300.0f * phase);
        set (run.processor, "highCut", 16000.0f - 8000.0f * phase);
        run.play();
    }
    reportRealTime (state);
}

/** One second of audio, then only silence for as long as the benchmark runs, the network kept
    awake: the decay into silence must not slow down (denormals). Compare with BM_ReverbDefaults. */
void BM_ReverbDecayIntoSilence (benchmark::State& state)
{
    ProcessorRun run;
    run.processor.allowSleep (false);
    for (int b = 0; b < (int) rate / blockSize; ++b)
        run.play();
    for (auto _ : state)
        run.play (true);
    reportRealTime (state);
}

/** A silent instance once its tail has gone, against one playing, in turns within the same run:
    asleep_share is the sleeping block's cost as a share of the playing one's. */
void BM_ReverbAsleepAfterTheTail (benchmark::State& state)
{
    ProcessorRun playing, silent;
    for (int b = 0; b < (int) rate / blockSize; ++b)
        silent.play();
    while (! silent.processor.isAsleep())
        silent.play (true);
    constexpr int blocksPerTurn = 64;
    double playingSeconds = 0, silentSeconds = 0;
    for (auto _ : state)
    {
        const auto start = ember::bench::threadSeconds();
        for (int b = 0; b < blocksPerTurn; ++b)
            playing.play();
        const auto middle = ember::bench::threadSeconds();
        for (int b = 0; b < blocksPerTurn; ++b)
            silent.play (true);
        silentSeconds += ember::bench::threadSeconds() - middle;
        playingSeconds += middle - start;
    }
    if (! silent.processor.isAsleep())
        state.SkipWithError ("the silent instance woke up");
    const auto blocks = (double) state.iterations() * blocksPerTurn;
    state.counters["playing_us"] = 1.0e6 * playingSeconds / blocks;
    state.counters["asleep_us"] = 1.0e6 * silentSeconds / blocks;
    state.counters["asleep_share"] = silentSeconds / playingSeconds;
}

/** The dearest blocks: every block moves Decay between 19.5 and 20 s at the darkest High Decay
    and the largest size, and Low Decay across its whole range, so each block solves every
    line's decay filter anew. The time per block against the 1 ms one block may take. */
void BM_ReverbDarkestCornerEveryBlock (benchmark::State& state)
{
    ProcessorRun run { { "style", 4.0f }, { "size", 100.0f }, { "highDecay", 0.1f } };
    int block = 0;
    for (auto _ : state)
    {
        set (run.processor, "decay", block % 2 == 0 ? 20.0f : 19.5f);
        set (run.processor, "lowDecay", block % 3 == 0 ? 4.0f : (block % 3 == 1 ? 0.25f : 1.2f));
        ++block;
        run.play();
    }
    state.counters["share_of_1ms"] = benchmark::Counter ((double) state.iterations() * 0.001,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** What the worst single block costs, timed block by block (thread CPU time on Linux). */
struct WorstBlock
{
    double seconds = 0.0;

    template <typename Play>
    void time (Play&& play)
    {
        const auto start = now();
        play();
        seconds = std::max (seconds, now() - start);
    }

    static double now() noexcept { return ember::bench::threadSeconds(); }
};

/** Every parameter jumps somewhere new on every block, the darkest High Decay and the longest
    Decay among them; every eighth block also resets, every eighth (another) loads a preset. */
void BM_ReverbEverythingMovingEveryBlock (benchmark::State& state)
{
    ProcessorRun run;
    auto& presets = run.processor.getPresetManager();
    juce::Random random (3);
    WorstBlock worst[3]; // plain, reset, preset
    int block = 0;
    for (int b = 0; b < 16; ++b)
        run.play(); // every page of the lines touched once
    for (auto _ : state)
    {
        for (auto* parameter : run.processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
                ranged != nullptr && ranged->getParameterID() != "bypass" && ranged->getParameterID() != "freeze")
                ranged->setValueNotifyingHost (random.nextFloat());
        set (run.processor, "highDecay", block % 2 == 0 ? 0.1f : 0.12f);
        set (run.processor, "decay", block % 3 == 0 ? 20.0f : 19.0f);
        set (run.processor, "size", 100.0f);
        if (block % 8 == 3)
            run.processor.reset();
        if (block % 8 == 6)
            presets.loadPreset (block / 8 % (int) presets.getEntries().size());
        worst[block % 8 == 3 ? 1 : (block % 8 == 6 ? 2 : 0)].time ([&] { run.play(); });
        ++block;
    }
    state.counters["worst_ms"] = worst[0].seconds * 1000.0;
    state.counters["worst_reset_ms"] = worst[1].seconds * 1000.0;
    state.counters["worst_preset_ms"] = worst[2].seconds * 1000.0;
}

void BM_JuceFreeverb (benchmark::State& state)
{
    juce::Reverb reverb;
    reverb.setSampleRate (rate);
    const auto noise = makeNoise();
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (auto _ : state)
    {
        buffer.makeCopyOf (noise, true);
        reverb.processStereo (buffer.getWritePointer (0), buffer.getWritePointer (1), blockSize);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportRealTime (state);
}
} // namespace

BENCHMARK (BM_ReverbDefaults);
BENCHMARK (BM_ReverbHeavy);
BENCHMARK (BM_ReverbDecayIntoSilence);
BENCHMARK (BM_ReverbAsleepAfterTheTail);
BENCHMARK (BM_ReverbDarkestCornerEveryBlock)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ReverbEverythingMovingEveryBlock)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_JuceFreeverb);
