/*
 * Finds and applies the gain that brings the wet signal to the weighted level of the dry one. Each
 * signal has its own filter, and its energy is summed over blocks of 0.1 s, which completeBlock
 * stores in rings and turns into a target gain. process glides towards that target sample by
 * sample and publishes the gain in dB. prepare comes first, as filters, block length and glide
 * depend on the sample rate.
 */
#include "LevelMatcher.h"

#include <cmath>

namespace atlas
{
void KWeightingFilter::prepare (double sampleRate)
{
    {
        const auto k = std::tan (5284.078578647628 / sampleRate);
        const auto vh = std::pow (10.0, 0.19999219269866736);
        const auto vb = std::pow (vh, 0.4996667741545416);
        const auto q = 0.7071752369554196;
        const auto a0 = 1.0 + k / q + k * k;
        // This stage passes the lowest frequencies at gain 1 and lifts the highest by vh, about
        // 1.58 or 4 dB.
        stages[0] = { (vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                      2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0 };
    }
    {
        const auto k = std::tan (119.8061151453059 / sampleRate);
        const auto q = 0.5003270373238773;
        const auto a0 = 1.0 + k / q + k * k;
        // Numerator left unnormalised, as in the standard's own table.
        stages[1] = { 1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0 };
    }
    reset();
}

void KWeightingFilter::reset() { state = {}; }

void LevelMatcher::prepare (double sampleRate)
{
    dryFilter.prepare (sampleRate);
    wetFilter.prepare (sampleRate);
    blockLength = juce::jmax (1, juce::roundToInt (sampleRate * 0.1));
    // A time constant of 1.5 s: after that long, the gain has covered about 63 % of the way to a
    // fixed target.
    smoothing = 1.0 - std::exp (-1.0 / (sampleRate * 1.5));
    gain = targetGain = 1.0;
    reset();
    publishedGainDb.store (0.0f);
}

void LevelMatcher::reset()
{
    // gain and targetGain are left alone, so switching Match on again measures afresh but
    // continues from the gain now applied, without a step.
    dryFilter.reset();
    wetFilter.reset();
    blockCount = 0;
    blockDrySum = blockWetSum = 0;
    dryRing.fill (0);
    wetRing.fill (0);
    ringIndex = 0;
    filled = 0;
}

void LevelMatcher::process (const juce::AudioBuffer<float>& dry, juce::AudioBuffer<float>& wet, int channels,
                            int numSamples, bool enabled) noexcept
{
    if (enabled)
    {
        if (! active)
        {
            reset();
            active = true;
        }
    }
    else
    {
        active = false;
        targetGain = 1.0;
        // Until the glide back to 1 is this close, the loop below still runs; afterwards the wet
        // signal is left untouched.
        if (std::abs (gain - 1.0) < 0.00001)
        {
            gain = 1.0;
            publish();
            return;
        }
    }

    const auto numChannels = juce::jmin (channels, dry.getNumChannels(), wet.getNumChannels(), 2);
    for (int i = 0; i < numSamples; ++i)
    {
        if (active)
        {
            double drySum = 0, wetSum = 0;
            for (int c = 0; c < numChannels; ++c)
            {
                const auto d = dryFilter.process (c, dry.getSample (c, i));
                // Measured before the gain is applied further down, so the gain does not feed back
                // into its own target.
                const auto w = wetFilter.process (c, wet.getSample (c, i));
                drySum += d * d;
                wetSum += w * w;
            }
            blockDrySum += drySum;
            blockWetSum += wetSum;
            if (++blockCount >= blockLength)
                completeBlock();
        }

        gain += (targetGain - gain) * smoothing;
        const auto g = (float) gain;
        for (int c = 0; c < numChannels; ++c)
            wet.getWritePointer (c)[i] *= g;
    }
    publish();
}

void LevelMatcher::completeBlock() noexcept
{
    dryRing[(size_t) ringIndex] = blockDrySum;
    wetRing[(size_t) ringIndex] = blockWetSum;
    blockDrySum = blockWetSum = 0;
    blockCount = 0;
    ringIndex = (ringIndex + 1) % ringSize;
    filled = juce::jmin (filled + 1, ringSize);

    if (filled < blocksBeforeFirstTarget)
        return;

    double dryTotal = 0, wetTotal = 0;
    for (int b = 0; b < filled; ++b)
    {
        dryTotal += dryRing[(size_t) b];
        wetTotal += wetRing[(size_t) b];
    }
    const auto n = (double) filled * blockLength;
    if (dryTotal / n < gateMeanSquare || wetTotal / n < gateMeanSquare)
        return; // one side is silent: hold the gain rather than chase it

    // Four times the energy on the dry side gives 6.02 dB and a gain of 2, if gainLimitDb allows
    // that much.
    const auto d = juce::jlimit (-gainLimitDb, gainLimitDb, (float) (10.0 * std::log10 (dryTotal / wetTotal)));
    targetGain = std::pow (10.0, d / 20.0);
}

void LevelMatcher::publish() noexcept { publishedGainDb.exchange ((float) (20.0 * std::log10 (gain))); }
} // namespace atlas
