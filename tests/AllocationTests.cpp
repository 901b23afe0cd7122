// Proves that processBlock never allocates: alone, and while the message thread loads and edits.
#include "ember/plugin/EmberProcessor.h"
#include "support/AllocationCounter.h"
#include "support/BlockTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#if TUNDRA_COUNTS_C_ALLOCATOR
 #include <malloc.h>
#endif

namespace juce
{
// JUCE's own step of the message loop; the tests deliver posted messages with it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using tundra::test::allocationCount;
using tundra::test::BlockTimer;
using tundra::test::describeAllocations;
using tundra::test::resetAllocationCount;
using tundra::test::ScopedAllocationCounting;

void* volatile sink = nullptr; // keeps the compiler from removing a deliberate allocation

// An alignment of 64 is above what plain new guarantees on common platforms, so new Wide goes
// through the aligned form of operator new.
struct alignas (64) Wide
{
    float values[16];
};

long nonFiniteSamples (const juce::AudioBuffer<float>& buffer)
{
    long count = 0;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                ++count;
    return count;
}

/** How many allocations run makes on a fresh thread that measures itself, as the audio thread does. */
long countedOnAMeasuredThread (void (*run)())
{
    // The counter is cleared before the thread starts and read after the join. Counting is
    // switched on inside the thread, so the cost of creating the thread itself stays out of the
    // result.
    resetAllocationCount();
    std::thread (
        [run]
        {
            const ScopedAllocationCounting counting;
            run();
        })
        .join();
    return allocationCount();
}

// Proves that the counter notices each kind of allocation, without which the zero counts expected
// by the later tests would mean nothing.
TEST (AllocationCounter, CountsEveryKindMadeOnAMeasuredThread)
{
    struct Case
    {
        const char* name;
        void (*run)();
        // Releases count as well as allocations, so a new with its delete gives 2.
        long expected;
    };
    const Case cases[]
    {
        { "new and delete",
          []
          {
              sink = new int (3);
              delete static_cast<int*> (sink);
          },
          2 },
            { "new[] and delete[]",
              []
              {
                  sink = new int[8];
                  delete[] static_cast<int*> (sink);
              },
              2 },
            { "nothrow new",
              []
              {
                  sink = new (std::nothrow) int (3);
                  delete static_cast<int*> (sink);
              },
              2 },
            { "aligned new",
              []
              {
                  sink = new Wide;
                  delete static_cast<Wide*> (sink);
              },
              2 },
            { "std::vector",
              []
              {
                  // The vector makes one allocation here and one release at the end of the lambda.
                  std::vector<float> v (64);
                  sink = v.data();
              },
              2 },
#if TUNDRA_COUNTS_C_ALLOCATOR
            { "malloc and free",
              []
              {
                  sink = std::malloc (32);
                  std::free (sink);
              },
              2 },
            { "calloc",
              []
              {
                  sink = std::calloc (4, 8);
                  std::free (sink);
              },
              2 },
            { "realloc",
              []
              {
                  // Each realloc call counts once, the first acting as a malloc because its
                  // pointer is null; with the free that makes 3.
                  sink = std::realloc (nullptr, 16);
                  sink = std::realloc (sink, 4096);
                  std::free (sink);
              },
              3 },
            { "aligned_alloc",
              []
              {
                  // The size is a multiple of the alignment, 128 being twice 64, as aligned_alloc
                  // requires in C11.
                  sink = std::aligned_alloc (64, 128);
                  std::free (sink);
              },
              2 },
            { "memalign",
              []
              {
                  sink = memalign (64, 128);
                  std::free (sink);
              },
              2 },
            { "posix_memalign",
              []
              {
                  void* p = nullptr;
                  // The block comes back through p and the return value is only a status, so sink
                  // takes p on success and null on failure, which free accepts.
                  sink = posix_memalign (&p, 64, 128) == 0 ? p : nullptr;
                  std::free (sink);
              },
              2 },
            { "juce::AudioBuffer",
              []
              {
                  // JUCE takes the memory for both channels in one malloc, hence one allocation
                  // and one release. It bypasses operator new, so the case exists only where the C
                  // allocator is counted.
                  juce::AudioBuffer<float> b (2, 64);
                  sink = b.getWritePointer (0);
              },
              2 },
#endif
    };
    for (const auto& c : cases)
        EXPECT_EQ (countedOnAMeasuredThread (c.run), c.expected) << c.name << describeAllocations();
}

// Runs the processor on the test's own thread, so parameter changes and blocks strictly alternate.
// State carries over from one runBlocks call to the next, which lets a test walk through a series
// of transitions.
class NoAllocation : public ::testing::Test
{
protected:
    void prepare (bool monoWithSidechain, int maximumBlockSize = blockSize)
    {
        // The bus layout has to be set before prepareToPlay, which prepares for the channels then
        // in force. A failed assertion here leaves only this helper, not the calling test.
        if (monoWithSidechain)
        {
            auto layout = processor.getBusesLayout();
            layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
            layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
            ASSERT_TRUE (processor.setBusesLayout (layout));
        }
        processor.prepareToPlay (48000.0, maximumBlockSize);
        // JUCE passes input and output in the same buffer, so it needs as many channels as the
        // larger of the two.
        buffer.setSize (juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()),
                        maximumBlockSize);
    }

    /** Runs blocks of noise with NaNs in them (or of silence) and returns how many allocations
        they made; their output must come out finite. */
    long runBlocks (int count, int numSamples = blockSize, bool silent = false)
    {
        // The same seed on every call gives the same noise, so a failure can be repeated.
        juce::Random random (7);
        resetAllocationCount();
        long nonFinite = 0;
        for (int b = 0; b < count; ++b)
        {
            // The last argument keeps the existing memory when it is large enough. A growing
            // buffer may still allocate, which does no harm because counting is off here.
            buffer.setSize (buffer.getNumChannels(), numSamples, false, false, true);
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < numSamples; ++i)
                    buffer.setSample (c, i, silent ? 0.0f : random.nextFloat() * 2.0f - 1.0f);
            // One NaN per block, in the first sample of the first channel, checks that bad input
            // does not reach the output. An empty block has no sample to overwrite.
            if (numSamples > 0 && ! silent)
                buffer.setSample (0, 0, std::numeric_limits<float>::quiet_NaN());

            {
                // The scope holds processBlock alone, so the work of the test around it is never
                // counted.
                const ScopedAllocationCounting counting;
                processor.processBlock (buffer, midi);
            }
            nonFinite += nonFiniteSamples (buffer);
        }
        EXPECT_EQ (nonFinite, 0) << "non-finite output samples";
        return allocationCount();
    }

    // Takes a value from 0 to 1 and not a plain one: 0.8 for ducking means 80 percent.
    void setParameter (const char* id, float normalised)
    {
        processor.getValueTreeState().getParameter (id)->setValueNotifyingHost (normalised);
    }

    static constexpr int blockSize = 512;
    ember::EmberProcessor processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

TEST_F (NoAllocation, ProcessedBypassedDeltaAndMatchPaths)
{
    prepare (false);
    EXPECT_EQ (runBlocks (20), 0) << "processed" << describeAllocations();

    // The twenty blocks cover both the ramp into bypass and the steady state after it.
    setParameter ("bypass", 1.0f);
    EXPECT_EQ (runBlocks (20), 0) << "bypass ramp and bypassed" << describeAllocations();
    setParameter ("bypass", 0.0f);
    EXPECT_EQ (runBlocks (20), 0) << "back from bypass" << describeAllocations();

    processor.deltaEnabled = true;
    EXPECT_EQ (runBlocks (20), 0) << "delta" << describeAllocations();
    processor.deltaEnabled = false;

    processor.matchEnabled = true;
    // A hundred blocks of 512 samples are a little over a second at 48 kHz, which gives the
    // matching time to run.
    EXPECT_EQ (runBlocks (100), 0) << "match" << describeAllocations();
    processor.matchEnabled = false;
    EXPECT_EQ (runBlocks (20), 0) << "match gliding out" << describeAllocations();

    // All five are set before the next block so that their changes overlap. Three blocks are only
    // 32 ms, which keeps the check on the start of the ramps.
    setParameter ("ducking", 0.8f);
    setParameter ("lowCut", 0.7f);
    setParameter ("highCut", 0.2f);
    setParameter ("mix", 0.9f);
    setParameter ("levelMatch", 0.0f);
    EXPECT_EQ (runBlocks (3), 0) << "ducking, cut and mix ramps running" << describeAllocations();
    setParameter ("decay", 0.9f);
    setParameter ("size", 0.1f);
    EXPECT_EQ (runBlocks (20), 0) << "new core settings gliding" << describeAllocations();
    setParameter ("freeze", 1.0f);
    EXPECT_EQ (runBlocks (20), 0) << "frozen" << describeAllocations();
    // The new preset name is set before freeze and style change, so the next block meets all three
    // together, as after a preset load. Style moves from Hall to Room, a real change.
    processor.getValueTreeState().state.setProperty ("presetName", "Other", nullptr);
    setParameter ("freeze", 0.0f);
    setParameter ("style", 0.0f);
    EXPECT_EQ (runBlocks (20), 0) << "preset-load flush" << describeAllocations();

    processor.reset();
    // Hosts may send blocks with no samples, and 17 samples is a length that fits no power of two.
    EXPECT_EQ (runBlocks (4, 0), 0) << "reset, empty blocks" << describeAllocations();
    EXPECT_EQ (runBlocks (4, 17), 0) << "odd blocks" << describeAllocations();
}

TEST_F (NoAllocation, FallingAsleepSleepingAndWaking)
{
    prepare (false);
    // Zero is the shortest decay, 0.1 seconds, so the tail can end within the 200 silent blocks
    // below, which last about 2.1 seconds.
    setParameter ("decay", 0.0f);
    setParameter ("ducking", 0.5f);
    EXPECT_EQ (runBlocks (5), 0) << "playing" << describeAllocations();
    EXPECT_EQ (runBlocks (200, blockSize, true), 0) << "the tail dying away" << describeAllocations();
    // Stops the test if the processor is still awake, since the checks after it would then say
    // nothing about sleeping.
    ASSERT_TRUE (processor.isAsleep());
    setParameter ("mix", 0.3f);
    EXPECT_EQ (runBlocks (20, blockSize, true), 0) << "asleep, the mix gliding" << describeAllocations();
    EXPECT_EQ (runBlocks (2), 0) << "waking" << describeAllocations();
}

TEST_F (NoAllocation, MonoInputWithSidechain)
{
    prepare (true);
    setParameter ("externalSc", 1.0f);
    EXPECT_EQ (runBlocks (20), 0) << describeAllocations();
    // Blocks of 2048 samples reach a processor prepared for 512.
    EXPECT_EQ (runBlocks (3, 4 * blockSize), 0) << "larger than prepared" << describeAllocations();
}

TEST_F (NoAllocation, HostBlocksLargerThanPrepared)
{
    prepare (false, 256);
    // These are 4 and 16 times the prepared 256 samples, so both need far more than one prepared
    // length.
    for (const auto size : { 1024, 4096 })
        EXPECT_EQ (runBlocks (3, size), 0) << size << " samples" << describeAllocations();
}

//==============================================================================
/** The processor's clock, moved on by the audio thread one block at a time, so that a stall of
    a busy machine never reads as a host pause. */
std::atomic<juce::uint32> audioClockMs { 1000 };
// A plain function, because the processor is given its address as the clock.
juce::uint32 readAudioClock() { return audioClockMs.load(); }

// Stops as soon as no message is waiting. The limit of 200 keeps a message that posts itself again
// from holding the test forever.
void deliverPostedMessages()
{
    for (int i = 0; i < 200 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {}
}

// Keeps JUCE's message system alive for the whole suite, since the test delivers posted messages
// by hand on this thread.
class AudioThread : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { juceInit = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    static void TearDownTestSuite() { juceInit.reset(); }

    static inline std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInit;
};

TEST_F (AudioThread, StaysCleanWhileTheMessageThreadLoadsAndEdits)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    constexpr int operationCount = 480;

    ember::EmberProcessor processor;
    processor.setMillisecondClock (&readAudioClock);
    processor.prepareToPlay (rate, block);

    // The states are made by a second processor before the audio thread starts, so the test has
    // finished data to load later.
    std::vector<juce::MemoryBlock> savedStates;
    {
        ember::EmberProcessor other;
        auto& presets = other.getPresetManager();
        for (int i = 0; i < 4; ++i)
        {
            // Steps of 5 spread the picks: with twelve entries they are 2, 7, 0 and 5.
            presets.loadPreset ((5 * i + 2) % (int) presets.getEntries().size());
            other.getABCompare().switchTo (i % 2); // the other slot travels in the state too
            // Only the last state is frozen, so loading states at random turns freeze both on and
            // off.
            other.getValueTreeState().getParameter ("freeze")->setValueNotifyingHost (i == 3 ? 1.0f : 0.0f);
            other.getStateInformation (savedStates.emplace_back());
        }
    }

    std::atomic<bool> stop { false };
    std::atomic<long> blocksDone { 0 };
    // These two need no atomic: only the audio thread writes them while it runs, and this thread
    // reads them after the join.
    long nonFinite = 0;
    double longest = 0.0;
    resetAllocationCount();

    // The thread uses locals of this test by reference, so the test must not return before the
    // join. That rules out ASSERT checks between here and there.
    std::thread audio (
        [&]
        {
            // The buffer is made outside the counting scope, so its own allocation does not spoil
            // the result.
            juce::AudioBuffer<float> buffer (2, block);
            juce::MidiBuffer midi;
            juce::Random random (11);
            BlockTimer timer;
            while (! stop.load())
            {
                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    for (int i = 0; i < block; ++i)
                        buffer.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * 0.5f);
                timer.start();
                {
                    const ScopedAllocationCounting counting;
                    processor.processBlock (buffer, midi);
                }
                longest = std::max (longest, timer.stopSeconds());
                nonFinite += nonFiniteSamples (buffer);
                // A block of 256 samples lasts 5.33 ms; the cast cuts that to 5 and the 1 makes it
                // 6, so the clock moves forward with every block.
                audioClockMs += (juce::uint32) (1000.0 * block / rate) + 1;
                // Raised after the block is finished, so a waiting thread counts completed blocks
                // only.
                ++blocksDone;
            }
        });

    // Waits until the audio thread has finished that many more blocks. After five seconds it gives
    // up quietly, so a stuck audio thread shows in the final block count and not as a hang.
    const auto letBlocksPass = [&blocksDone] (long count)
    {
        const auto target = blocksDone.load() + count;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
        while (blocksDone.load() < target && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    };

    auto& presets = processor.getPresetManager();
    const auto& parameters = processor.getParameters();
    juce::Random random (5);
    // What a user or host can do from the message thread. They share one random generator with a
    // fixed seed, so the order of operations is the same in every run, though their timing against
    // the audio blocks is not.
    const std::function<void()> operations[] {
        [&]
        {
            const auto& state = savedStates[(size_t) random.nextInt ((int) savedStates.size())];
            processor.setStateInformation (state.getData(), (int) state.getSize());
        },
        [&] { presets.loadPreset (random.nextInt ((int) presets.getEntries().size())); },
        [&] { presets.loadInit(); },
        [&] { processor.getABCompare().switchTo (random.nextInt (2)); },
        [&] { processor.getUndoManager().undo(); },
        [&] { processor.getUndoManager().redo(); },
        [&] { processor.reset(); },
        [&]
        {
            auto* parameter = parameters[random.nextInt (parameters.size())];
            parameter->beginChangeGesture();
            for (int step = 0; step < 4; ++step)
            {
                parameter->setValueNotifyingHost (random.nextFloat());
                // Lets a block finish after each value, so the audio thread sees the gesture in
                // steps and not only its last value.
                letBlocksPass (1);
            }
            parameter->endChangeGesture();
        },
    };

    for (int i = 0; i < operationCount; ++i)
    {
        operations[random.nextInt ((int) std::size (operations))]();
        deliverPostedMessages();
        // Two blocks and not one, because the first may have been under way already when the
        // operation ended; the second surely starts after it.
        letBlocksPass (2);
    }
    stop = true;
    audio.join();

    // Reported only: a block's cost is measured by the benchmarks (the worst blocks with every
    // parameter moving); here a shared machine's stalls would make it a matter of luck.
    const auto budget = block / rate;
    // The budget is the time the block lasts, 256 / 48000 or 5.33 ms, so a ratio above 1 means a
    // block took longer than it plays.
    std::cout << "audio thread: " << blocksDone.load() << " blocks, the longest " << longest * 1000.0 << " ms of "
              << BlockTimer::clock << ", " << longest / budget << " x its " << budget * 1000.0 << " ms budget"
              << std::endl;
    // Each of the 480 operations waits for two blocks, so more than 960 shows that the audio
    // thread really ran alongside them.
    EXPECT_GT (blocksDone.load(), 2L * operationCount);
    // Loading presets and states may allocate freely on this thread, since only the audio thread
    // opened a counting scope.
    EXPECT_EQ (allocationCount(), 0) << describeAllocations();
    EXPECT_EQ (nonFinite, 0);
}
} // namespace
