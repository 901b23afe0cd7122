// The per-sample path around the reverb core: pre-delay, early reflections, the core with the
// preset-load flush, wet cuts, width, ducking, the dry/wet law and the output gain.
#include "EmberProcessor.h"

#include "MixLaw.h"

#include <algorithm>
#include <cmath>

namespace ember
{
namespace
{
    // One reflection: its time at a spacing of 1, and a signed gain.
    struct Tap
    {
        float ms, gain;
    };
    // The two sides use different times and signs, so even a mono input gives a left and right
    // that differ.
    constexpr Tap leftTaps[8] { { 5.9f, 0.80f }, { 8.5f, -0.77f }, { 20.0f, -0.65f }, { 25.2f, 0.60f },
                                { 29.1f, 0.56f }, { 35.5f, -0.51f }, { 53.7f, 0.37f }, { 66.8f, -0.29f } };
    constexpr Tap rightTaps[8] { { 4.3f, -0.82f }, { 12.5f, 0.73f }, { 21.7f, 0.64f }, { 26.5f, -0.60f },
                                 { 49.7f, 0.40f }, { 55.5f, -0.36f }, { 62.4f, -0.32f }, { 66.3f, 0.30f } };
    // The left gains add up to 4.55 in magnitude, so at an early level of 1 this holds the left
    // sum to about 1.59 times the input's peak.
    constexpr float earlyGain = 0.35f;
} // namespace

void EmberProcessor::renderBlock (juce::AudioBuffer<float>& main, const float* keyL, const float* keyR)
{
    const auto numSamples = main.getNumSamples();
    for (int start = 0; start < numSamples; start += chunkLength)
        renderChunk (main, start, std::min (chunkLength, numSamples - start), keyL, keyR);

    if (outputSmoother.isSmoothing())
    {
        // The channel loop sits inside so that the smoother advances once per sample and all
        // channels get the same gain.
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

void EmberProcessor::renderChunk (juce::AudioBuffer<float>& main, int start, int numSamples, const float* keyL, const float* keyR)
{
    const auto stereo = main.getNumChannels() > 1;
    auto* outL = main.getWritePointer (0) + start;
    auto* outR = stereo ? main.getWritePointer (1) + start : nullptr;
    const auto samplesPerMs = (float) (sampleRate * 0.001);
    // Every read below is clamped to this, which keeps it within the ring however long the
    // pre-delay and spacing get.
    const auto highestDelay = (float) (predelayLines[0].size() - 4);

    // Feed-forward half: pre-delay, early reflections and the flush gains, sample by sample.
    for (int j = 0; j < numSamples; ++j)
    {
        const auto xL = outL[j];
        const auto xR = stereo ? outR[j] : xL;
        // The buffer is both input and output, so the dry signal is kept here before the wet half
        // overwrites it.
        dryL[(size_t) j] = xL;
        dryR[(size_t) j] = xR;
        // The fade only touches what enters the rings; the dry copy above stays at full level.
        if (inputFade < 1.0f)
        {
            predelayLines[0].write (xL * inputFade);
            predelayLines[1].write (xR * inputFade);
            inputFade = std::min (1.0f, inputFade + inputFadeStep);
        }
        else
        {
            predelayLines[0].write (xL);
            predelayLines[1].write (xR);
        }

        // The smoothers step on every sample, even while the taps are skipped, so their glides
        // keep the same length.
        const auto pd = predelaySmoother.next (twoPoleCoefficient);
        const auto es = spacingSmoother.next (twoPoleCoefficient);
        const auto el = earlyLevelSmoother.getNextValue();
        const auto lateDelay = std::clamp (pd, 1.0f, highestDelay);
        const auto lateL = predelayLines[0].read (lateDelay);
        const auto lateR = predelayLines[1].read (lateDelay);

        float eL = 0.0f, eR = 0.0f;
        if (el > 0.0f && es > 0.0f)
        {
            const auto spacing = es * samplesPerMs;
            for (int t = 0; t < 8; ++t)
            {
                // Taps count from one sample behind the pre-delay. At 44.1 kHz and a spacing of 1
                // the first left tap, 5.9 ms, lies about 260.2 samples further back. Taps past the
                // limit all read at highestDelay.
                eL += leftTaps[t].gain * predelayLines[0].read (std::clamp (pd + 1.0f + leftTaps[t].ms * spacing, 1.0f, highestDelay));
                eR += rightTaps[t].gain * predelayLines[1].read (std::clamp (pd + 1.0f + rightTaps[t].ms * spacing, 1.0f, highestDelay));
            }
            eL *= el * earlyGain;
            eR *= el * earlyGain;
        }
        earlyL[(size_t) j] = eL;
        earlyR[(size_t) j] = eR;

        auto inGain = 1.0f, outGain = 1.0f;
        resetAfter[(size_t) j] = 0;
        // A negative counter means no fade. With a flushInLength of 4 the gains run 0, 0.25, 0.5,
        // 0.75, then the counter goes idle and the gain is 1.
        if (flushIn >= 0)
        {
            inGain = (float) flushIn / (float) flushInLength;
            if (++flushIn >= flushInLength)
                flushIn = -1;
        }
        // This has to follow the fade-in step: the flushIn it sets to 0 then first counts on the
        // next sample, which is the first one the cleared core receives.
        if (flushOut >= 0)
        {
            // A raised cosine: 1 at the first step, 0.5 halfway and close to 0 at the last, so the
            // core is cleared when its output is almost silent.
            outGain = 0.5f + 0.5f * std::cos (juce::MathConstants<float>::pi * (float) flushOut / (float) flushOutLength);
            if (++flushOut >= flushOutLength)
            {
                resetAfter[(size_t) j] = 1;
                flushOut = -1;
                flushIn = 0;
            }
        }
        // Half of the early sound also feeds the core; the full early sound joins the tail again
        // ahead of the wet cuts.
        coreInL[(size_t) j] = (lateL + 0.5f * eL) * inGain;
        coreInR[(size_t) j] = (lateR + 0.5f * eR) * inGain;
        flushOutGain[(size_t) j] = outGain;
    }

    // Nothing in the loop above depends on the tail, which is what lets the core take the whole
    // chunk at once.
    runCore (numSamples);

    // Wet half: cuts, width, ducking and the mix, sample by sample.
    const auto constantMix = ! mixSmoother.isSmoothing() && ! equalPowerSmoother.isSmoothing();
    // With both smoothers at rest these gains hold for the whole chunk, saving a sine and cosine
    // per sample.
    const auto blockGains = mixGains (mixSmoother.getTargetValue(), equalPowerSmoother.getTargetValue());
    const auto duckOff = ! duckingSmoother.isSmoothing() && duckingSmoother.getTargetValue() == 0.0f;
    for (int j = 0; j < numSamples; ++j)
    {
        const auto tL = tailL[(size_t) j], tR = tailR[(size_t) j];
        // Counted from the start of the block, so chunk borders do not shift the 16-sample grid.
        // tailPeak therefore sees one sample in 16 and can miss a peak between them.
        if (((start + j) & 15) == 0)
        {
            tailPeak = std::max ({ tailPeak, std::abs (tL), std::abs (tR) });
            if (wetFiltersMarked)
                refreshWetFilters();
        }
        // The values are dropped on purpose: the ramps must advance per sample although
        // refreshWetFilters reads them only on the grid.
        lowCutSmoother.getNextValue();
        highCutSmoother.getNextValue();

        const auto wL = highCutFilter.process (0, lowCutFilter.process (0, tL + earlyL[(size_t) j]));
        const auto wR = highCutFilter.process (1, lowCutFilter.process (1, tR + earlyR[(size_t) j]));
        const auto wd = widthSmoother.getNextValue();
        const auto mid = (wL + wR) * 0.5f;
        // Width scales only the difference. For wet inputs 1 and 0 at a width of 1.4, mid is 0.5
        // and side 0.7, giving 1.2 and -0.2.
        const auto side = (wL - wR) * 0.5f * wd;

        const auto xL = dryL[(size_t) j], xR = dryR[(size_t) j];
        // Without a key the dry input drives the ducking. Keys span the whole block, hence the
        // added start.
        const auto kL = keyL != nullptr ? keyL[start + j] : xL;
        const auto kR = keyR != nullptr ? keyR[start + j] : xR;
        // The follower runs even with ducking off, so the envelope is already right when the
        // amount rises.
        const auto envelope = duckingFollower.process (std::max (std::abs (kL), std::abs (kR)));
        const auto duck = duckOff ? 1.0f : duckingGain (envelope, duckingSmoother.getNextValue());

        auto gains = blockGains;
        if (! constantMix)
        {
            const auto equalPower = equalPowerSmoother.getNextValue();
            gains = mixGains (mixSmoother.getNextValue(), equalPower);
        }
        outL[j] = (mid + side) * gains.wet * duck + gains.dry * xL;
        if (stereo)
            outR[j] = (mid - side) * gains.wet * duck + gains.dry * xR;
    }
}

void EmberProcessor::runCore (int numSamples) noexcept
{
    // Whole runs through the core at once, cut where the flush clears the network.
    int start = 0;
    for (int j = 0; j < numSamples; ++j)
    {
        // A run ends at a flagged sample or at the chunk's end. With 64 samples and a flag at 9,
        // the core takes samples 0 to 9, is reset, then takes 10 to 63.
        if (resetAfter[(size_t) j] == 0 && j + 1 < numSamples)
            continue;
        core.processBlock (coreInL.data() + start, coreInR.data() + start, tailL.data() + start, tailR.data() + start, j + 1 - start);
        if (resetAfter[(size_t) j] != 0)
            core.reset();
        start = j + 1;
    }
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
    // The mark stays up until the ramps have ended and the applied cutoffs equal the parameters
    // exactly, so a parameter moved before its smoother gets the new target is not missed.
    wetFiltersMarked = lowCutSmoother.isSmoothing() || highCutSmoother.isSmoothing()
                       || appliedLowCut != lowCut->get() || appliedHighCut != highCut->get();
}
} // namespace ember
