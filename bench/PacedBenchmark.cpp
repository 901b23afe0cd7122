// The processor's cost per block as a host's CPU meter shows it, beside JUCE's Freeverb measured
// the same way in the same run. Blocks back to back keep every cache warm, which an audio thread
// woken once per block, among other plug-ins and a busy machine, never has. Two ways to take that
// warmth away, each block of each processor on its own:
//   paced: every block at its deadline, one block period apart, sleeping in between as a host's
//          audio thread does; what a session sees, but it moves with whatever else the machine runs;
//   cold:  no sleeping, but the caches evicted before every block; repeatable.
// The hot (back-to-back) cost at the same block size comes from the same benchmark. Only the
// processing call's thread CPU time counts, less the clock's own cost (over a microsecond here),
// measured the same way around an empty call.
//
// BM_PacedAgainstDragonflyHall adds Dragonfly Hall (Debian's dragonfly-reverb-lv2), loaded from
// its LV2 bundle as a host loads it, as a fourth lane; it is skipped where the bundle is missing.
// BM_PacedAgainstBundle/<n> does the same for each bundle listed (separated by ';') in
// TUNDRA_BENCH_BUNDLES: builds of this plug-in, say, before and after a change to how it is linked.
#include "BenchTools.h"
#include "tools/hosting/BundleHost.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

enum class Mode
{
    paced,
    cold
};

using Settings = std::vector<std::pair<const char*, float>>;

const juce::AudioBuffer<float>& noiseTable()
{
    static const auto table = []
    {
        // A whole number of blocks of every size measured, so a block never straddles the wrap.
        juce::AudioBuffer<float> noise (2, 47 * 1024);
        juce::Random random (1);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < noise.getNumSamples(); ++i)
                noise.setSample (c, i, (random.nextFloat() - 0.5f) * 0.5f);
        return noise;
    }();
    return table;
}

/** One processor fed noise that keeps playing, never silence, so nothing can skip its work. */
struct Lane
{
    Lane (int blockSize, std::function<void (juce::AudioBuffer<float>&)> processBlock)
        : buffer (2, blockSize),
          process (std::move (processBlock))
    {}

    void fill()
    {
        const auto& noise = noiseTable();
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, noise, c, position, buffer.getNumSamples());
        position = (position + buffer.getNumSamples()) % noise.getNumSamples();
    }

    /** Thread CPU seconds of the processing call alone; the input is copied in before the clock starts. */
    double timedBlock()
    {
        fill();
        const auto start = ember::bench::threadSeconds();
        process (buffer);
        const auto elapsed = ember::bench::threadSeconds() - start;
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        return elapsed;
    }

    /** Seconds per block back to back, timed as a whole so the clock's cost vanishes, as the
        other processor benchmarks are. */
    double backToBack (int blocks)
    {
        const auto start = ember::bench::threadSeconds();
        for (int b = 0; b < blocks; ++b)
        {
            fill();
            process (buffer);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        return (ember::bench::threadSeconds() - start) / blocks;
    }

    juce::AudioBuffer<float> buffer;
    std::function<void (juce::AudioBuffer<float>&)> process;
    int position = 0;
};

/** Reads and writes a line in every 64 bytes of 16 MB: sixteen times this machine's L2 and half
    its L3, so a block finds nothing of its own in L1/L2 and little in L3, nor in the TLB. */
void evictCaches()
{
    static std::vector<unsigned char> junk (16 << 20, 1);
    for (size_t i = 0; i < junk.size(); i += 64)
        junk[i] += 1;
    benchmark::ClobberMemory();
}

std::int64_t monotonicNanos()
{
    timespec t {};
    clock_gettime (CLOCK_MONOTONIC, &t);
    return (std::int64_t) t.tv_sec * 1000000000 + t.tv_nsec;
}

void sleepUntil (std::int64_t nanos)
{
    const timespec deadline { (time_t) (nanos / 1000000000), (long) (nanos % 1000000000) };
    while (clock_nanosleep (CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR)
    {}
}

const juce::File dragonflyHall { "/usr/lib/lv2/DragonflyHallReverb.lv2" };

/** Another reverb as a host runs it, from its bundle at its own defaults. */
struct OtherReverb
{
    OtherReverb (const juce::File& bundle, int blockSize)
        : loaded (tundra::hosting::loadBundle (bundle, rate, blockSize))
    {
        if (loaded)
            loaded.instance->prepareToPlay (rate, blockSize);
    }

    juce::ScopedJuceInitialiser_GUI juce; // LV2 hosting needs the message manager
    tundra::hosting::LoadedPlugin loaded;
    juce::MidiBuffer midi;
};

/** What the user did while playing, a second before the measured blocks: nothing; one change
    of a parameter (plain values); or the parameter moving on every block (automation). */
struct Touch
{
    const char* id = nullptr;
    float from = 0.0f, to = 0.0f;
    bool everyBlock = false;
};

void pacedBenchmark (benchmark::State& state, const Settings& settings, Mode mode, int blockSize,
                     const juce::File* other, Touch touch)
{
    std::unique_ptr<OtherReverb> otherReverb;
    if (other != nullptr)
    {
        otherReverb = std::make_unique<OtherReverb> (*other, blockSize);
        if (! otherReverb->loaded)
        {
            state.SkipWithError (
                ("cannot load " + other->getFullPathName() + " (" + otherReverb->loaded.error + ")").toRawUTF8());
            return;
        }
    }

    ember::EmberProcessor processor;
    for (const auto& [id, value] : settings)
        ember::bench::set (processor, id, value);
    processor.prepareToPlay (rate, blockSize);
    juce::MidiBuffer midi;
    juce::Reverb freeverb;
    freeverb.setSampleRate (rate);

    int blocksAutomated = 0;
    Lane reverb (blockSize,
                 [&] (auto& buffer)
                 {
                     if (touch.everyBlock)
                     {
                         // A slow triangle between the two values, one step a block, as a host's automation lane.
                         const auto phase = (float) (blocksAutomated++ % 400) / 200.0f;
                         ember::bench::set (processor, touch.id,
                                            touch.from
                                                + (touch.to - touch.from) * (phase < 1.0f ? phase : 2.0f - phase));
                     }
                     processor.processBlock (buffer, midi);
                 });
    Lane reference (
        blockSize, [&] (auto& buffer)
        { freeverb.processStereo (buffer.getWritePointer (0), buffer.getWritePointer (1), buffer.getNumSamples()); });
    Lane clock (blockSize, [] (auto&) {});
    Lane others (blockSize,
                 [&] (auto& buffer) { otherReverb->loaded.instance->processBlock (buffer, otherReverb->midi); });

    // A second first, so every line is full and every page touched; the processor resets
    // after a quarter of a second without blocks, so no phase may leave a longer gap.
    const auto blocksPerSecond = (int) rate / blockSize;
    if (touch.id != nullptr && ! touch.everyBlock)
    {
        ember::bench::set (processor, touch.id, touch.from);
        reverb.backToBack (blocksPerSecond);
        ember::bench::set (processor, touch.id, touch.to);
    }
    reverb.backToBack (blocksPerSecond);
    reference.backToBack (blocksPerSecond);
    if (otherReverb != nullptr)
        others.backToBack (blocksPerSecond);

    // Each lane at its own point of the period, so each is called once per block period.
    Lane* lanes[] { &reverb, &reference, &clock, &others };
    const int numLanes = otherReverb != nullptr ? 4 : 3;
    const auto period = (std::int64_t) (1.0e9 * blockSize / rate);
    double total[4] {};
    double worstReverb = 0.0;
    auto deadline = monotonicNanos() + period;
    for (auto _ : state)
    {
        double took[4] {};
        for (int l = 0; l < numLanes; ++l)
        {
            if (mode == Mode::paced)
                sleepUntil (deadline + l * period / numLanes);
            else
                evictCaches();
            took[l] = lanes[l]->timedBlock();
            total[l] += took[l];
        }
        deadline += period;
        worstReverb = std::max (worstReverb, took[0]);
        state.SetIterationTime (std::max (0.0, took[0] - took[2]));
    }

    // Back to back last, so that the measured blocks above start a second after a touch.
    const auto hotReverb = reverb.backToBack (2 * blocksPerSecond);
    const auto hotFreeverb = reference.backToBack (2 * blocksPerSecond);
    const auto hotOther = otherReverb != nullptr ? others.backToBack (2 * blocksPerSecond) : 0.0;

    const auto blocks = (double) state.iterations();
    const auto clockCost = total[2] / blocks;
    const auto reverbCost = total[0] / blocks - clockCost;
    const auto freeverbCost = total[1] / blocks - clockCost;
    state.counters["reverb_us"] = 1.0e6 * reverbCost;
    state.counters["freeverb_us"] = 1.0e6 * freeverbCost;
    state.counters["ratio_to_freeverb"] = reverbCost / freeverbCost;
    state.counters["realtime_factor"] = blockSize / rate / reverbCost;
    state.counters["worst_us"] = 1.0e6 * (worstReverb - clockCost);
    state.counters["clock_us"] = 1.0e6 * clockCost;
    state.counters["lanes"] = ember::bench::laneCount();
    state.counters["hot_reverb_us"] = 1.0e6 * hotReverb;
    state.counters["hot_freeverb_us"] = 1.0e6 * hotFreeverb;
    state.counters["hot_ratio"] = hotReverb / hotFreeverb;
    if (otherReverb != nullptr)
    {
        const auto otherCost = total[3] / blocks - clockCost;
        state.counters["other_us"] = 1.0e6 * otherCost;
        state.counters["times_as_fast_as_other"] = otherCost / reverbCost;
        state.counters["hot_other_us"] = 1.0e6 * hotOther;
        state.counters["hot_times_as_fast_as_other"] = hotOther / hotReverb;
    }
}

const Settings defaults {};
const Settings heavy {
    { "style", 4.0f }, { "size", 100.0f }, { "decay", 20.0f }, { "modulation", 100.0f }, { "ducking", 50.0f }
};

/** A paced run lasts its blocks in real time: a second or two for each block size. */
int blocksFor (int blockSize) { return blockSize <= 64 ? 600 : (blockSize <= 256 ? 300 : 100); }

[[maybe_unused]] const bool registered = []
{
    for (const auto& [name, settings] : { std::pair { "Defaults", &defaults }, std::pair { "Heavy", &heavy } })
        for (const auto mode : { Mode::paced, Mode::cold })
            for (const auto blockSize : { 64, 256, 1024 })
            {
                const auto label = std::string ("BM_Paced") + name + (mode == Mode::paced ? "/paced/" : "/cold/")
                                   + std::to_string (blockSize);
                benchmark::RegisterBenchmark (label.c_str(), pacedBenchmark, *settings, mode, blockSize, nullptr,
                                              Touch {})
                    ->Iterations (blocksFor (blockSize))
                    ->UseManualTime()
                    ->Unit (benchmark::kMicrosecond);
            }
    for (const auto mode : { Mode::paced, Mode::cold })
    {
        const auto label =
            std::string ("BM_PacedAgainstDragonflyHall") + (mode == Mode::paced ? "/paced/256" : "/cold/256");
        benchmark::RegisterBenchmark (label.c_str(), pacedBenchmark, defaults, mode, 256, &dragonflyHall, Touch {})
            ->Iterations (blocksFor (256))
            ->UseManualTime()
            ->Unit (benchmark::kMicrosecond);
    }

    // The cost a second after the user touched a control while playing, and while automation
    // moves it on every block, beside the cost at rest (BM_PacedDefaults) in the same run.
    const std::pair<const char*, Touch> touches[] { { "Predelay", { "predelay", 15.0f, 120.0f } },
                                                    { "Size", { "size", 50.0f, 80.0f } },
                                                    { "Style", { "style", 1.0f, 2.0f } },
                                                    { "Decay", { "decay", 2.2f, 5.0f } },
                                                    { "Early", { "early", 50.0f, 80.0f } },
                                                    { "LowCut", { "lowCut", 120.0f, 300.0f } },
                                                    { "AutomatedPredelay", { "predelay", 15.0f, 120.0f, true } },
                                                    { "AutomatedSize", { "size", 40.0f, 80.0f, true } },
                                                    { "AutomatedDecay", { "decay", 1.0f, 5.0f, true } } };
    for (const auto mode : { Mode::paced, Mode::cold })
        for (const auto& [name, touch] : touches)
        {
            const auto label =
                std::string ("BM_PacedAfter") + name + (mode == Mode::paced ? "/paced/256" : "/cold/256");
            benchmark::RegisterBenchmark (label.c_str(), pacedBenchmark, defaults, mode, 256, nullptr, touch)
                ->Iterations (blocksFor (256))
                ->UseManualTime()
                ->Unit (benchmark::kMicrosecond);
        }

    static std::vector<juce::File> listedBundles;
    for (const auto& path : juce::StringArray::fromTokens (
             juce::SystemStats::getEnvironmentVariable ("TUNDRA_BENCH_BUNDLES", {}), ";", {}))
        if (path.isNotEmpty())
            listedBundles.emplace_back (path);
    for (const auto mode : { Mode::paced, Mode::cold })
        for (std::size_t n = 0; n < listedBundles.size(); ++n)
        {
            const auto label =
                "BM_PacedAgainstBundle/" + std::to_string (n) + (mode == Mode::paced ? "/paced/256" : "/cold/256");
            benchmark::RegisterBenchmark (label.c_str(), pacedBenchmark, defaults, mode, 256, &listedBundles[n],
                                          Touch {})
                ->Iterations (blocksFor (256))
                ->UseManualTime()
                ->Unit (benchmark::kMicrosecond);
        }
    return true;
}();
} // namespace
