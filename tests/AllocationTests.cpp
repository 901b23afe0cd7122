// Replaces the global allocation functions to prove that processBlock never allocates.
#include "ember/dsp/EmberProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#ifdef _WIN32
 #include <malloc.h>
#endif
#include <new>

namespace
{
std::atomic<bool> counting { false };
std::atomic<long> allocations { 0 };

void* allocate (std::size_t size)
{
    if (counting.load (std::memory_order_relaxed))
        allocations.fetch_add (1);
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (counting.load (std::memory_order_relaxed))
        allocations.fetch_add (1);
    const auto a = (std::size_t) alignment;
#ifdef _WIN32
    if (auto* p = _aligned_malloc (size == 0 ? 1 : size, a))
#else
    if (auto* p = std::aligned_alloc (a, (size + a - 1) / a * a))
#endif
        return p;
    throw std::bad_alloc();
}

void freeAligned (void* p) noexcept
{
#ifdef _WIN32
    _aligned_free (p);
#else
    std::free (p);
#endif
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { freeAligned (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { freeAligned (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { freeAligned (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { freeAligned (p); }

namespace
{
class NoAllocation : public ::testing::Test
{
protected:
    void prepare (bool monoWithSidechain)
    {
        if (monoWithSidechain)
        {
            auto layout = processor.getBusesLayout();
            layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
            layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
            ASSERT_TRUE (processor.setBusesLayout (layout));
        }
        processor.prepareToPlay (48000.0, blockSize);
        buffer.setSize (juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), blockSize);
    }

    /** Runs blocks of noise with NaNs in them and returns how many allocations they made. */
    long runBlocks (int count, int numSamples = blockSize)
    {
        juce::Random random (7);
        long made = 0;
        for (int b = 0; b < count; ++b)
        {
            buffer.setSize (buffer.getNumChannels(), numSamples, false, false, true);
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < numSamples; ++i)
                    buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
            if (numSamples > 0)
                buffer.setSample (0, 0, std::numeric_limits<float>::quiet_NaN());

            allocations = 0;
            counting = true;
            processor.processBlock (buffer, midi);
            counting = false;
            made += allocations.load();
        }
        return made;
    }

    void setParameter (const char* id, float normalised)
    {
        processor.getValueTreeState().getParameter (id)->setValueNotifyingHost (normalised);
    }

    static constexpr int blockSize = 512;
    ember::EmberProcessor processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

TEST_F (NoAllocation, CounterSeesAnAllocation)
{
    allocations = 0;
    counting = true;
    auto* p = new int (3);
    counting = false;
    delete p;
    EXPECT_EQ (allocations.load(), 1);
}

TEST_F (NoAllocation, ProcessedBypassedDeltaAndMatchPaths)
{
    prepare (false);
    EXPECT_EQ (runBlocks (20), 0) << "processed";

    setParameter ("bypass", 1.0f);
    EXPECT_EQ (runBlocks (20), 0) << "bypass ramp and bypassed";
    setParameter ("bypass", 0.0f);
    EXPECT_EQ (runBlocks (20), 0) << "back from bypass";

    processor.deltaEnabled = true;
    EXPECT_EQ (runBlocks (20), 0) << "delta";
    processor.deltaEnabled = false;

    processor.matchEnabled = true;
    EXPECT_EQ (runBlocks (100), 0) << "match";
    processor.matchEnabled = false;
    EXPECT_EQ (runBlocks (20), 0) << "match gliding out";

    setParameter ("ducking", 0.8f);
    setParameter ("lowCut", 0.7f);
    setParameter ("highCut", 0.2f);
    setParameter ("mix", 0.9f);
    setParameter ("levelMatch", 0.0f);
    EXPECT_EQ (runBlocks (3), 0) << "ducking, cut and mix ramps running";
    setParameter ("decay", 0.9f);
    setParameter ("size", 0.1f);
    EXPECT_EQ (runBlocks (20), 0) << "new core settings gliding";
    setParameter ("freeze", 1.0f);
    EXPECT_EQ (runBlocks (20), 0) << "frozen";
    processor.getValueTreeState().state.setProperty ("presetName", "Other", nullptr);
    setParameter ("freeze", 0.0f);
    setParameter ("style", 0.0f);
    EXPECT_EQ (runBlocks (20), 0) << "preset-load flush";

    processor.reset();
    EXPECT_EQ (runBlocks (4, 0) + runBlocks (4, 17), 0) << "reset, empty and odd blocks";
}

TEST_F (NoAllocation, MonoInputWithSidechain)
{
    prepare (true);
    setParameter ("externalSc", 1.0f);
    EXPECT_EQ (runBlocks (20), 0);
}
} // namespace
