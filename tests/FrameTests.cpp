/*
 * Drives a ProbeProcessor block by block and compares its output, and what the probe recorded of
 * its calls, with values worked out by hand. Time comes from ManualClock, which the fixture moves
 * on after each block, so pauses and late resets are exact and need no waiting. The tests without
 * the fixture check bus layouts, the matched bypass and the parameter list on a fresh probe, and
 * the dry delay line by itself.
 */
#include "support/ProbeProcessor.h"

#include "atlas/processor/DryDelayLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

using tundra::test::FixedPlayHead;
using tundra::test::ManualClock;
using tundra::test::ProbeProcessor;

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 256;

class Frame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clock's value is static and outlives a test, so each one starts again from the same
        // time.
        ManualClock::nowMs = 1000;
        probe.setMillisecondClock (&ManualClock::read);
        probe.prepareToPlay (rate, blockSize);
    }

    /** One block of a constant input on every host channel; time moves on by the block's length. */
    juce::AudioBuffer<float> run (float input, int numSamples = blockSize)
    {
        // The host's buffer is shared by inputs and outputs, so it needs as many channels as the
        // larger side.
        juce::AudioBuffer<float> buffer (
            juce::jmax (probe.getTotalNumInputChannels(), probe.getTotalNumOutputChannels()), numSamples);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), input, numSamples);
        process (buffer);
        return buffer;
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        probe.processBlock (buffer, midi);
        // Rounded up to whole milliseconds: 256 samples last 5.8 ms and count as 6, 32 count as 1,
        // and an empty block leaves the clock where it is.
        ManualClock::nowMs += (juce::uint32) std::ceil (buffer.getNumSamples() * 1000.0 / rate);
    }

    ProbeProcessor probe;
};

TEST_F (Frame, CleansNonFiniteAndRunawayInputBeforeTheProduct)
{
    juce::AudioBuffer<float> buffer (2, 4);
    // NaN and infinities become 0, finite values beyond a million are held at plus or minus
    // 1000000, and 999999 passes untouched.
    const float left[] { std::nanf (""), 2000000.0f, -std::numeric_limits<float>::infinity(), 0.25f };
    const float right[] { -3000000.0f, std::numeric_limits<float>::infinity(), 999999.0f, -0.5f };
    buffer.copyFrom (0, 0, left, 4);
    buffer.copyFrom (1, 0, right, 4);
    process (buffer);

    const float expectedLeft[] { 0.0f, 1000000.0f, 0.0f, 0.25f };
    const float expectedRight[] { -1000000.0f, 0.0f, 999999.0f, -0.5f };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (probe.seenMain.getSample (0, i), expectedLeft[i]) << i;
        EXPECT_EQ (probe.seenMain.getSample (1, i), expectedRight[i]) << i;
    }
}

TEST_F (Frame, MonoInputReachesBothChannelsWhileTheSidechainKeepsItsOwnSignal)
{
    auto layout = probe.getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
    ASSERT_TRUE (probe.setBusesLayout (layout));
    probe.prepareToPlay (rate, blockSize);

    // Host channels: 0 = main input, 1 and 2 = sidechain; outputs 0 and 1 overlay 0 and 1.
    juce::AudioBuffer<float> buffer (3, 64);
    buffer.clear();
    for (int i = 0; i < 64; ++i)
    {
        buffer.setSample (0, i, 0.5f);
        buffer.setSample (1, i, -0.25f);
        buffer.setSample (2, i, 0.125f);
    }
    process (buffer);

    // Copying the mono input to the second main channel in place would put 0.5 over the
    // sidechain's left signal, so finding -0.25 there shows that the sidechain was picked up
    // unharmed.
    ASSERT_EQ (probe.calls.back().hadSidechain, true);
    for (int i = 0; i < 64; ++i)
    {
        EXPECT_EQ (probe.seenMain.getSample (0, i), 0.5f);
        EXPECT_EQ (probe.seenMain.getSample (1, i), 0.5f);
        EXPECT_EQ (probe.seenSidechain.getSample (0, i), -0.25f);
        EXPECT_EQ (probe.seenSidechain.getSample (1, i), 0.125f);
    }
}

TEST_F (Frame, BypassCrossfadesLinearlyOver30msThenSkipsTheProduct)
{
    probe.outputConstant = 1.0f;
    // One block with the effect fully in, so that the bypass has something to fade from.
    run (0.5f);
    probe.setBypass (true);

    // 1323 samples at 44.1 kHz, about five blocks, so the ramp has to carry on from block to block
    // and ends inside one.
    const auto rampLength = (int) std::floor (rate * 0.03);
    std::vector<float> out;
    while ((int) out.size() < rampLength + blockSize)
    {
        const auto block = run (0.5f);
        for (int i = 0; i < blockSize; ++i)
            out.push_back (block.getSample (0, i));
    }

    // Effect 1.0 to dry 0.5 in equal steps, then dry alone.
    const auto step = 0.5f / (float) rampLength;
    // The first sample is already one step down, hence i + 1: with a step of 0.5 / 1323 it is
    // about 0.99962, and the last one of the ramp lands on 0.5.
    for (int i = 0; i < rampLength; ++i)
        ASSERT_NEAR (out[(size_t) i], 1.0f - step * (float) (i + 1), 1.0e-5f) << i;
    for (size_t i = (size_t) rampLength; i < out.size(); ++i)
        ASSERT_EQ (out[i], 0.5f) << i;

    // Counted only after the ramp, since the product still has to run while it is being faded out.
    const auto processedBefore = probe.calls.size();
    const auto bypassedBefore = probe.bypassedCalls;
    run (0.5f);
    EXPECT_EQ (probe.calls.size(), processedBefore);
    EXPECT_EQ (probe.bypassedCalls, bypassedBefore + 1);

    probe.setBypass (false);
    const auto back = run (0.5f);
    ASSERT_EQ (probe.calls.size(), processedBefore + 1);
    // The product was skipped for a while, so its first block back is marked as a fresh start, and
    // only that one. The output again begins one step away from the dry 0.5.
    EXPECT_TRUE (probe.calls.back().freshStart);
    EXPECT_NEAR (back.getSample (0, 0), 0.5f + step, 1.0e-5f);
    run (0.5f);
    EXPECT_FALSE (probe.calls.back().freshStart);
}

TEST_F (Frame, DeltaOutputsProductMinusDry)
{
    probe.gain = 3.0f;
    probe.deltaEnabled = true;
    // Eight blocks are 2048 samples, against 882 for the ramp.
    for (int b = 0; b < 8; ++b) // past the 20 ms ramp
        run (0.25f);
    // The product gives 3 * 0.25 = 0.75, and taking away the dry 0.25 leaves 0.5.
    const auto block = run (0.25f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_FLOAT_EQ (block.getSample (c, i), 0.5f);
}

TEST_F (Frame, DeltaIsSilentWhileBypassed)
{
    probe.setBypass (true);
    probe.deltaEnabled = true;
    for (int b = 0; b < 8; ++b)
        run (0.25f);
    // Bypassed, the output is the dry signal itself, so its difference from the dry signal is
    // exactly 0.
    EXPECT_EQ (run (0.25f).getMagnitude (0, blockSize), 0.0f);
}

TEST_F (Frame, ResetSoonAfterABlockContinuesFromItsLastSampleAndSettlesIn7ms)
{
    probe.outputConstant = 0.8f;
    run (0.0f);
    // The clock stands only 6 ms after the start of the last block, so the reset counts as an
    // interruption of running audio.
    probe.reset();
    probe.outputConstant = -0.2f;

    // 308.7 samples, rounded to 309; the block of 512 below holds the whole transition and some
    // settled output.
    const auto deClickLength = juce::roundToInt (rate * 0.007);
    const auto block = run (0.0f, 512);
    // The gap between the old last sample and the new output, 0.8 - (-0.2) = 1.0, is added in full
    // at sample 0 and then fades to nothing, so the output starts exactly where it stopped.
    EXPECT_FLOAT_EQ (block.getSample (0, 0), 0.8f);
    EXPECT_FLOAT_EQ (block.getSample (1, 0), 0.8f);
    for (int i = 1; i < deClickLength; ++i)
        ASSERT_LT (block.getSample (0, i), block.getSample (0, i - 1)) << "falls smoothly at " << i;
    for (int i = deClickLength; i < 512; ++i)
        ASSERT_EQ (block.getSample (0, i), -0.2f) << i;
}

TEST_F (Frame, DeClickRunsAcrossSmallBlocksWithoutApplyingTwice)
{
    probe.outputConstant = 1.0f;
    run (0.0f);
    probe.reset();
    probe.outputConstant = 0.0f;

    const auto deClickLength = juce::roundToInt (rate * 0.007);
    std::vector<float> out;
    // Eleven blocks of 32, so the transition spans ten of them and its position must survive from
    // call to call.
    while ((int) out.size() < deClickLength + 32)
    {
        const auto block = run (0.0f, 32);
        for (int i = 0; i < 32; ++i)
            out.push_back (block.getSample (0, i));
    }
    // With the new output at 0 only the faded old sample is left, weighted by half a cosine: 1 at
    // j = 0, about 0.5 at j = 154, and exactly 0 from j = 309. Starting over in a later block, or
    // adding the offset a second time, would leave this curve.
    for (int j = 0; j < deClickLength; ++j)
        ASSERT_NEAR (out[(size_t) j],
                     0.5f * (1.0f + std::cos (juce::MathConstants<float>::pi * (float) j / (float) deClickLength)),
                     1.0e-6f)
            << j;
    EXPECT_EQ (out[(size_t) deClickLength], 0.0f);
}

TEST_F (Frame, ResetLongAfterTheLastBlockIsNotDeClicked)
{
    probe.outputConstant = 0.8f;
    run (0.0f);
    // Together with the 6 ms of the block this puts the reset 156 ms after it, too late for a
    // de-click: the new output is there from its first sample.
    ManualClock::nowMs += 150;
    probe.reset();
    probe.outputConstant = -0.2f;
    EXPECT_EQ (run (0.0f).getSample (0, 0), -0.2f);
}

TEST_F (Frame, LongPauseResetsTheProductAndFadesInOnlyWhenTheTransportWentOn)
{
    FixedPlayHead playHead;
    probe.setPlayHead (&playHead);
    probe.outputConstant = 1.0f;
    run (0.0f);
    // Taken after prepareToPlay, which resets the product once itself, so that only resets caused
    // by pauses are counted.
    const auto resetsBefore = probe.resetCalls;

    // 400 ms later the timeline has moved on by 400 ms: a seamless continuation.
    ManualClock::nowMs += 400;
    // The played block plus 400 ms, which is 256 + 17640 = 17896 samples.
    playHead.samplePosition = blockSize + (juce::int64) (0.4 * rate);
    auto block = run (0.0f);
    EXPECT_EQ (probe.resetCalls, resetsBefore + 1);
    EXPECT_TRUE (probe.calls.back().freshStart);
    // The dry signal is 0, so the output shows the fade itself: its first step is 1 / 1323.
    EXPECT_NEAR (block.getSample (0, 0), 1.0f / std::floor (rate * 0.03), 1.0e-6f);

    // A pause after which the timeline jumped: reset, and the effect is in at once.
    ManualClock::nowMs += 400;
    // Ten seconds on the timeline, far from where 400 ms more would have led.
    playHead.samplePosition = 10 * (juce::int64) rate;
    block = run (0.0f);
    EXPECT_EQ (probe.resetCalls, resetsBefore + 2);
    EXPECT_EQ (block.getSample (0, 0), 1.0f);

    // A pause with the transport stopped: the same.
    ManualClock::nowMs += 400;
    playHead.playing = false;
    block = run (0.0f);
    EXPECT_EQ (probe.resetCalls, resetsBefore + 3);
    EXPECT_EQ (block.getSample (0, 0), 1.0f);
    // The play head is a local that dies with this test body, while the probe belongs to the
    // fixture and lives longer, so the pointer must not stay behind.
    probe.setPlayHead (nullptr);
}

TEST_F (Frame, EmptyBlockReachesTheProductAndLeavesTheTimingAlone)
{
    probe.outputConstant = 0.8f;
    run (0.0f);
    // 250 ms after the start of the only block with samples. The reset at 1280 is thus 280 ms
    // after that block but only 30 ms after the empty one.
    ManualClock::nowMs = 1250;
    run (0.0f, 0);
    EXPECT_EQ (probe.calls.back().numSamples, 0);

    // Had the empty block counted as the last one, this reset would be de-clicked.
    ManualClock::nowMs = 1280;
    probe.reset();
    probe.outputConstant = -0.2f;
    EXPECT_EQ (run (0.0f).getSample (0, 0), -0.2f);
}

TEST_F (Frame, PrepareResetsTheProductAndMarksAFreshStart)
{
    // Both calls come from the single prepareToPlay in SetUp.
    EXPECT_EQ (probe.prepareCalls, 1);
    EXPECT_EQ (probe.resetCalls, 1);
    run (0.0f);
    EXPECT_TRUE (probe.calls.front().freshStart);
}

TEST (FrameLayout, AcceptsMatchingOrUpmixedMainBusesAndAnyModestSidechain)
{
    ProbeProcessor probe;
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set input, output, sidechain;
        bool supported;
    };
    // Mono may widen to stereo but stereo may not narrow to mono, the main input cannot be off,
    // and neither main nor sidechain may have three channels.
    const Case cases[] {
        { Set::stereo(), Set::stereo(), Set::disabled(), true },
        { Set::mono(), Set::mono(), Set::disabled(), true },
        { Set::mono(), Set::stereo(), Set::stereo(), true },
        { Set::stereo(), Set::stereo(), Set::mono(), true },
        { Set::stereo(), Set::mono(), Set::disabled(), false },
        { Set::disabled(), Set::stereo(), Set::disabled(), false },
        { Set::createLCR(), Set::createLCR(), Set::disabled(), false },
        { Set::stereo(), Set::stereo(), Set::createLCR(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        // The order of adding is the bus index: main input first, sidechain second.
        layout.inputBuses.add (c.input);
        layout.inputBuses.add (c.sidechain);
        layout.outputBuses.add (c.output);
        // This only asks and leaves the probe's own layout alone, so one probe serves for every
        // case.
        EXPECT_EQ (probe.checkBusesLayoutSupported (layout), c.supported)
            << c.input.getDescription() << " -> " << c.output.getDescription() << ", sidechain "
            << c.sidechain.getDescription();
    }
}

TEST (FrameBypass, MatchedBypassTogglesBypassAndMatchTogetherAndRestoresMatch)
{
    ProbeProcessor probe;
    auto* bypass = probe.getBypassParameter();
    // The return value tells whether the comparison is now engaged. Match was off at the start, so
    // the second toggle has to bring it back to off.
    EXPECT_TRUE (probe.toggleMatchedBypass());
    EXPECT_TRUE (probe.matchEnabled.load());
    EXPECT_EQ (bypass->getValue(), 1.0f);
    EXPECT_FALSE (probe.toggleMatchedBypass());
    EXPECT_FALSE (probe.matchEnabled.load());
    EXPECT_EQ (bypass->getValue(), 0.0f);
}

// Whatever released the bypass after an Alt-click, the next Alt-click engages the comparison
// again, and Match still comes back as it was before the first.
TEST (FrameBypass, MatchedBypassEngagesAgainAfterTheBypassWasReleasedOtherwise)
{
    juce::MessageManager::getInstance(); // this thread is the message thread, where gestures become undo steps
    // Two ways for the bypass to go off without toggleMatchedBypass: a plain parameter gesture,
    // and an undo of the toggle itself.
    const std::function<void (ProbeProcessor&)> releases[] {
        [] (ProbeProcessor& p)
        {
            auto* bypass = p.getBypassParameter();
            bypass->beginChangeGesture();
            bypass->setValueNotifyingHost (0.0f);
            bypass->endChangeGesture();
        },
        [] (ProbeProcessor& p) { p.getUndoManager().undo(); },
    };
    for (const auto& release : releases)
    {
        ProbeProcessor probe;
        auto* bypass = probe.getBypassParameter();
        // Leaves the coming toggle as the only thing that the undo in the second release can take
        // back.
        probe.getUndoManager().clearUndoHistory();
        ASSERT_TRUE (probe.toggleMatchedBypass());
        release (probe);
        ASSERT_EQ (bypass->getValue(), 0.0f);

        // A toggle that relied on its own memory of being engaged would release here instead of
        // engaging. The next one must still put back the Match setting from before the first,
        // which was off, and not the on that the comparison left behind.
        EXPECT_TRUE (probe.toggleMatchedBypass());
        EXPECT_EQ (bypass->getValue(), 1.0f);
        EXPECT_TRUE (probe.matchEnabled.load());
        EXPECT_FALSE (probe.toggleMatchedBypass());
        EXPECT_EQ (bypass->getValue(), 0.0f);
        EXPECT_FALSE (probe.matchEnabled.load());
    }
}

TEST (FrameParameters, BypassIsAppendedLastAndIsTheHostBypass)
{
    ProbeProcessor probe;
    const auto& params = probe.getParameters();
    // One parameter of the probe's own, then the bypass that the frame adds.
    ASSERT_EQ (params.size(), 2);
    EXPECT_EQ (params[1], probe.getBypassParameter());
    EXPECT_EQ (params[1]->getName (64), "Bypass");
    EXPECT_EQ (probe.getValueTreeState().state.getType().toString(), "ATLAS_STATE");
}

// Blocks of any size come out exactly delayed, across the ring's end, before and after a
// faded change of delay.
TEST (DryDelayLine, BlocksOfAnySizeComeOutExactlyDelayed)
{
    // One and a half times the ring, so that writing passes its end during each run.
    constexpr int length = 3 * atlas::DryDelayLine::ringLength / 2;
    std::mt19937 random (11);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::uniform_int_distribution<int> blockLength (1, 700);
    std::vector<float> input ((size_t) length);
    for (auto& x : input)
        x = noise (random);

    // No delay, one shorter than many blocks, one longer than any block, and one close to the
    // ring's size. With blocks of up to 700 samples, the last still leaves 100 samples of the ring
    // to spare.
    for (const int first : { 0, 7, 4410, atlas::DryDelayLine::ringLength - 800 })
    {
        // Never equal to the first delay: 0 turns into 3, 7 into 6, 4410 into 2208.
        const auto second = first / 2 + 3;
        atlas::DryDelayLine line;
        line.prepare (2, 48000.0);
        line.setDelayImmediately (first);
        std::vector<float> output ((size_t) length);
        int changedAt = -1;
        for (int start = 0; start < length;)
        {
            const auto n = std::min (blockLength (random), length - start);
            juce::AudioBuffer<float> block (2, n);
            block.copyFrom (0, 0, input.data() + start, n);
            // The inverted copy gives the second channel a signal of its own, so a mix-up of the
            // channels shows in the sign check after processing.
            block.copyFrom (1, 0, input.data() + start, n, -1.0f);
            // Input and output are the same buffer, so the line has to take in the samples before
            // it overwrites them.
            line.process (block, block, 2, n);
            ASSERT_EQ (block.getSample (1, n - 1), -block.getSample (0, n - 1));
            std::copy (block.getReadPointer (0), block.getReadPointer (0) + n, output.begin() + start);
            start += n;
            // Asked for once, between two blocks, so that changedAt is the first sample the new
            // delay can affect.
            if (changedAt < 0 && start > length / 2)
            {
                line.requestDelay (second, 480);
                changedAt = start;
            }
        }

        // Before the delayed signal arrives the line must give silence: with a delay of 7, samples
        // 0 to 6 are 0 and sample 7 is input[0].
        const auto expected = [&] (int n, int delay) { return n >= delay ? input[(size_t) (n - delay)] : 0.0f; };
        for (int n = 0; n < changedAt; ++n)
            ASSERT_EQ (output[(size_t) n], expected (n, first)) << "delay " << first << ", sample " << n;
        // The 480 samples of the fade mix both delays and are left out; on either side the match
        // must be exact.
        for (int n = changedAt + 480; n < length; ++n)
            ASSERT_EQ (output[(size_t) n], expected (n, second)) << "delay " << second << ", sample " << n;
    }
}
} // namespace
