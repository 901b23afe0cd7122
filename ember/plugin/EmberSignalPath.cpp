// The path around the reverb core, chunk by chunk: pre-delay and early reflections, the core with
// the preset-load flush, then the wet stage (cuts, width, ducking, the dry/wet law) and the
// output gain.
#include "EmberProcessor.h"

#include "ember/dsp/MixLaw.h"

#include <algorithm>
#include <cmath>

namespace ember
{
// Splits the block because the scratch arrays hold only chunkLength samples. The output gain comes
// last and over the whole block, so it scales dry and wet alike.
void EmberProcessor::renderBlock (juce::AudioBuffer<float>& main, const float* keyL, const float* keyR)
{
    const auto numSamples = main.getNumSamples();
    for (int start = 0; start < numSamples; start += chunkLength)
        renderChunk (main, start, std::min (chunkLength, numSamples - start), keyL, keyR);
    applyOutputGain (main);
}

void EmberProcessor::applyOutputGain (juce::AudioBuffer<float>& main) noexcept
{
    const auto numSamples = main.getNumSamples();
    // While gliding, the smoother steps once per sample and all channels share that value;
    // stepping it per channel would run the ramp too fast. A settled gain of exactly 1 leaves the
    // buffer alone.
    if (outputSmoother.isSmoothing())
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto gain = outputSmoother.getNextValue();
            for (int c = 0; c < main.getNumChannels(); ++c)
                main.getWritePointer (c)[i] *= gain;
        }
    }
    else if (outputSmoother.getTargetValue() != 1.0f)
    {
        main.applyGain (outputSmoother.getTargetValue());
    }
}

// Runs the three stages through shared scratch: feedForward fills the core's input and the early
// reflections, runCore fills the tail, and renderWet mixes them into the output. None can be
// reordered.
void EmberProcessor::renderChunk (juce::AudioBuffer<float>& main, int start, int numSamples, const float* keyL,
                                  const float* keyR)
{
    const auto stereo = main.getNumChannels() > 1;
    auto* outL = main.getWritePointer (0) + start;
    auto* outR = stereo ? main.getWritePointer (1) + start : nullptr;
    // The output overwrites the input in place, so the dry signal is saved first. A mono input is
    // copied to both sides, which gives the stages after it a stereo pair.
    std::copy (outL, outL + numSamples, dryL.begin());
    std::copy (stereo ? outR : outL, (stereo ? outR : outL) + numSamples, dryR.begin());

    feedForward (dryL.data(), dryR.data(), numSamples);
    runCore (numSamples);
    renderWet (outL, outR, start, numSamples, keyL, keyR);
}

void EmberProcessor::feedForward (const float* inL, const float* inR, int numSamples) noexcept
{
    // After a reset the input fades in over 10 ms.
    if (inputFade < 1.0f)
    {
        // The first sample is multiplied by the gain before it steps, so a fade from 0 starts at
        // silence. The gain is a member and carries on across chunks. Only the reverb's input
        // fades; the saved dry copy keeps its level.
        for (int j = 0; j < numSamples; ++j)
        {
            fadedL[(size_t) j] = inL[j] * inputFade;
            fadedR[(size_t) j] = inR[j] * inputFade;
            inputFade = std::min (1.0f, inputFade + inputFadeStep);
        }
        inL = fadedL.data();
        inR = fadedR.data();
    }

    for (int j = 0; j < numSamples; ++j)
        earlyLevels[(size_t) j] = earlyLevelSmoother.getNextValue();
    earlyStage.process (inL, inR, earlyLevels.data(), numSamples, lateL.data(), lateR.data(), earlyL.data(),
                        earlyR.data());

    for (int j = 0; j < numSamples; ++j)
    {
        // The flush must advance exactly once per sample. Its input gain applies here, while the
        // output gain and the clear mark are stored for runCore, which works on whole runs.
        const auto gains = flush.next();
        // The core gets the late feed plus half of the early reflections: 0.4 and 0.2 at full
        // flush gain make 0.5.
        coreInL[(size_t) j] = (lateL[(size_t) j] + 0.5f * earlyL[(size_t) j]) * gains.input;
        coreInR[(size_t) j] = (lateR[(size_t) j] + 0.5f * earlyR[(size_t) j]) * gains.input;
        flushOutGain[(size_t) j] = gains.output;
        clearAfter[(size_t) j] = gains.clearAfter;
    }
}

template <typename Mix>
void EmberProcessor::forEachMixGain (int numSamples, Mix&& mixSample) noexcept
{
    // With both smoothers settled, the gains are computed once for the run. If either still moves,
    // both are stepped for each sample, and the settled one simply repeats its target.
    if (! mixSmoother.isSmoothing() && ! equalPowerSmoother.isSmoothing())
    {
        const auto gains = mixGains (mixSmoother.getTargetValue(), equalPowerSmoother.getTargetValue());
        for (int j = 0; j < numSamples; ++j)
            mixSample (j, gains);
        return;
    }
    for (int j = 0; j < numSamples; ++j)
    {
        const auto equalPower = equalPowerSmoother.getNextValue();
        mixSample (j, mixGains (mixSmoother.getNextValue(), equalPower));
    }
}

// The tail is sampled on a grid fixed to the block, not to the chunk: for a chunk starting at 40
// the first index is 8, which is block sample 48. This happens before the early reflections are
// added, so tailPeak reflects the core alone.
void EmberProcessor::renderWet (float* outL, float* outR, int start, int numSamples, const float* keyL,
                                const float* keyR) noexcept
{
    // Every 16th sample's tail level tells the preset-load flush whether a tail still rings.
    for (int j = (16 - (start & 15)) & 15; j < numSamples; j += 16)
        tailPeak = std::max ({ tailPeak, std::abs (tailL[(size_t) j]), std::abs (tailR[(size_t) j]) });

    // The wet signal is built in place over the tail buffers, so from here on the bare tail is
    // gone.
    auto* wetL = tailL.data();
    auto* wetR = tailR.data();
    for (int j = 0; j < numSamples; ++j)
    {
        wetL[j] += earlyL[(size_t) j];
        wetR[j] += earlyR[(size_t) j];
    }
    filterAndFollowKey (start, numSamples, keyL, keyR);
    // Measured after the filters but before width and output gain, which is why gainAfterWet has
    // to allow for those two. Once the peak passes quietLevel, later chunks skip the scan.
    if (quietPeak <= quietLevel)
        for (int j = 0; j < numSamples; ++j)
            quietPeak = std::max ({ quietPeak, std::abs (wetL[j]), std::abs (wetR[j]) });

    // Scales the difference between the channels and keeps their sum. Left 1 and right 0 become
    // 0.5 and 0.5 at gain 0, and 1.5 and -0.5 at gain 2.
    const auto widen = [wetL, wetR] (int j, float sideGain)
    {
        const auto mid = (wetL[j] + wetR[j]) * 0.5f;
        const auto side = (wetL[j] - wetR[j]) * 0.5f * sideGain;
        wetL[j] = mid + side;
        wetR[j] = mid - side;
    };
    if (widthSmoother.isSmoothing())
        for (int j = 0; j < numSamples; ++j)
            widen (j, widthSmoother.getNextValue());
    else if (const auto sideGain = widthSmoother.getTargetValue(); sideGain != 1.0f)
        for (int j = 0; j < numSamples; ++j)
            widen (j, sideGain);

    // Ducking acts on the wet part alone, and the dry part comes from the copy saved in
    // renderChunk. In mono there is no right output, so only the left wet channel is written.
    forEachMixGain (numSamples,
                    [&] (int j, MixGains gains)
                    {
                        outL[j] = wetL[j] * gains.wet * duckGains[(size_t) j] + gains.dry * dryL[(size_t) j];
                        if (outR != nullptr)
                            outR[j] = wetR[j] * gains.wet * duckGains[(size_t) j] + gains.dry * dryR[(size_t) j];
                    });
}

void EmberProcessor::filterAndFollowKey (int start, int numSamples, const float* keyL, const float* keyR) noexcept
{
    // The key's envelope is followed even while ducking is off, so turning it on meets a live level.
    // It steps in the filters' loop: both are chains from sample to sample, and they overlap.
    const auto duckOff = ! duckingSmoother.isSmoothing() && duckingSmoother.getTargetValue() == 0.0f;
    // The loop works on a local copy of the follower; the assignment at the end must stay, or each
    // chunk would start again from the old envelope.
    auto follower = duckingFollower;
    const auto followKey = [&] (int j)
    {
        // The key pointers cover the whole block and need the chunk's offset, while the dry
        // scratch starts at the chunk.
        const auto kL = keyL != nullptr ? keyL[start + j] : dryL[(size_t) j];
        const auto kR = keyR != nullptr ? keyR[start + j] : dryR[(size_t) j];
        const auto envelope = follower.process (std::max (std::abs (kL), std::abs (kR)));
        duckGains[(size_t) j] = duckOff ? 1.0f : duckingGain (envelope, duckingSmoother.getNextValue());
    };

    auto* wetL = tailL.data();
    auto* wetR = tailR.data();
    // Unmarked means that both cutoff glides are over and their values applied, so the smoothers
    // need no stepping and the chunk runs in one call.
    if (! wetFiltersMarked)
    {
        StereoSvf::processInSeries (lowCutFilter, highCutFilter, wetL, wetR, numSamples, followKey);
    }
    else
    {
        // While the cutoffs glide, the filters take the smoothers' values every 16th sample.
        for (int j = 0; j < numSamples; ++j)
        {
            // Block sample 0 is on the grid, so a marked filter is refreshed before the block's
            // first sample. The mark may clear midway; the rest of the chunk then stays in this
            // loop without further refreshes.
            if (((start + j) & 15) == 0 && wetFiltersMarked)
                refreshWetFilters();
            lowCutSmoother.getNextValue();
            highCutSmoother.getNextValue();
            StereoSvf::processInSeries (lowCutFilter, highCutFilter, wetL + j, wetR + j, 1,
                                        [&] (int) { followKey (j); });
        }
    }
    duckingFollower = follower;
}

void EmberProcessor::runCore (int numSamples) noexcept
{
    // Whole runs through the core at once, cut where the flush clears the network.
    int start = 0;
    for (int j = 0; j < numSamples; ++j)
    {
        // A run ends at a clear mark or at the chunk's end. With 64 samples and a mark at index
        // 20, the core renders 21 samples, is reset, and then renders the other 43.
        if (! clearAfter[(size_t) j] && j + 1 < numSamples)
            continue;
        core.processBlock (coreInL.data() + start, coreInR.data() + start, tailL.data() + start, tailR.data() + start,
                           j + 1 - start);
        // The reset follows the marked sample, so that sample still comes from the old tail and
        // the next from an empty network.
        if (clearAfter[(size_t) j])
            core.reset();
        start = j + 1;
    }
    // The fade goes on the core's output, so the early reflections added later in renderWet are
    // not faded by the flush.
    for (int j = 0; j < numSamples; ++j)
    {
        tailL[(size_t) j] *= flushOutGain[(size_t) j];
        tailR[(size_t) j] *= flushOutGain[(size_t) j];
    }
}

void EmberProcessor::refreshWetFilters() noexcept
{
    appliedLowCut = lowCutSmoother.getCurrentValue();
    appliedHighCut = highCutSmoother.getCurrentValue();
    lowCutFilter.setCutoff (appliedLowCut);
    highCutFilter.setCutoff (appliedHighCut);
    // The mark stays until the applied cutoffs equal the parameters exactly, so a glide that ends
    // between two refreshes still gets its final value.
    wetFiltersMarked = lowCutSmoother.isSmoothing() || highCutSmoother.isSmoothing() || appliedLowCut != lowCut->get()
                       || appliedHighCut != highCut->get();
}

// Called only while asleep, when the input peak is at or below silentInput. It keeps the moving
// state in step with time, so that waking continues from where a rendered block would have left
// it.
void EmberProcessor::renderAsleep (juce::AudioBuffer<float>& main, const float* keyL, const float* keyR,
                                   float inputPeak) noexcept
{
    const auto numSamples = main.getNumSamples();
    core.skipSilence (numSamples);
    // Mix, equal-power and output smoothers are not skipped here, because the mixing and output
    // gain steps below advance them; skipping them as well would move them twice.
    for (auto* smoother : { &widthSmoother, &earlyLevelSmoother, &duckingSmoother })
        smoother->skip (numSamples);
    lowCutSmoother.skip (numSamples);
    highCutSmoother.skip (numSamples);

    // The key's envelope runs on as if the wet had been there to duck.
    auto* outL = main.getWritePointer (0);
    auto* outR = main.getNumChannels() > 1 ? main.getWritePointer (1) : nullptr;
    const auto* kL = keyL != nullptr ? keyL : outL;
    // Tests keyL for both sides, since the two key pointers are set together.
    const auto* kR = keyL != nullptr ? keyR : (outR != nullptr ? outR : outL);
    auto follower = duckingFollower;
    const auto keyPeak = keyL != nullptr ? std::max (peakOf (keyL, numSamples), peakOf (keyR, numSamples)) : inputPeak;
    // A zero envelope with an all-zero key has nothing to follow, so the loop is skipped.
    // Otherwise it must run before the dry gain is applied, because without a sidechain the key is
    // read from the buffer that the mix overwrites.
    if (follower.getEnvelope() != 0.0f || keyPeak != 0.0f)
        for (int j = 0; j < numSamples; ++j)
            follower.process (std::max (std::abs (kL[j]), std::abs (kR[j])));
    duckingFollower = follower;

    // The dry path alone.
    forEachMixGain (numSamples,
                    [outL, outR] (int j, MixGains gains)
                    {
                        outL[j] *= gains.dry;
                        if (outR != nullptr)
                            outR[j] *= gains.dry;
                    });
    applyOutputGain (main);
}
} // namespace ember
