/*
 * Keeps the latest 131072 samples of each channel in a ring and reads them back a set number of
 * samples later. process writes and reads in one call, by straight copies while the delay is
 * steady and sample by sample while two read points cross-fade. requestDelay starts such a fade or
 * queues a delay behind the running one, and process takes up the queued one. prepare has to size
 * the ring first.
 */
#include "DryDelayLine.h"

#include <cmath>

namespace atlas
{
namespace
{
/** Calls copy (ring position, samples done, count) for the pieces of numSamples ring
        samples from position on, split where the ring wraps. */
template <typename Copy>
void inPieces (int position, int numSamples, Copy&& copy)
{
    // At position 131000, 200 samples become a piece of 72 up to the ring's end and one of 128
    // from its start.
    for (int done = 0; done < numSamples;)
    {
        const auto at = (position + done) & DryDelayLine::mask;
        const auto n = juce::jmin (numSamples - done, DryDelayLine::ringLength - at);
        copy (at, done, n);
        done += n;
    }
}
} // namespace

void DryDelayLine::prepare (int numChannels, double sampleRate)
{
    const auto channels = juce::jmax (1, numChannels);
    if (ring.getNumChannels() != channels || ring.getNumSamples() != ringLength)
        ring.setSize (channels, ringLength);
    fadeLength = juce::jmax (1, juce::roundToInt (sampleRate * 0.01));
    reset();
}

void DryDelayLine::reset() noexcept
{
    ring.clear();
    writePosition = 0;
    delay = previousDelay = 0;
    fadeCountdown = 0;
    pending = -1;
}

void DryDelayLine::setDelayImmediately (int delaySamples) noexcept
{
    delay = previousDelay = juce::jlimit (0, mask, delaySamples);
    fadeCountdown = 0;
    pending = -1;
}

void DryDelayLine::requestDelay (int delaySamples, int fadeSamples) noexcept
{
    const auto wanted = juce::jlimit (0, mask, delaySamples);
    if (fadeCountdown > 0)
    {
        // Only the latest request is kept, and asking for the delay already being faded to
        // withdraws the one waiting.
        pending = wanted == delay ? -1 : wanted;
        return;
    }
    if (wanted == delay)
        return;
    if (fadeSamples > 0)
    {
        previousDelay = delay;
        delay = wanted;
        fadeCountdown = runningFadeLength = fadeSamples;
    }
    else
    {
        setDelayImmediately (wanted);
    }
}

void DryDelayLine::process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, int numChannels,
                            int numSamples) noexcept
{
    const auto channels = juce::jmin (numChannels, ring.getNumChannels());
    auto* const* ringData = ring.getArrayOfWritePointers();
    const auto* const* in = input.getArrayOfReadPointers();
    auto* const* out = output.getArrayOfWritePointers();

    // The block is written in full before it is read, so block and delay together must fit the
    // ring; otherwise new samples would overwrite old ones still to be read.
    if (fadeCountdown == 0 && numSamples + delay <= ringLength)
    {
        // No fade: the whole block goes in, then comes out at one delay, in straight copies.
        const auto readPosition = (writePosition - delay) & mask;
        for (int c = 0; c < channels; ++c)
        {
            auto* line = ringData[c];
            inPieces (writePosition, numSamples,
                      [&] (int at, int done, int n) { std::copy (in[c] + done, in[c] + done + n, line + at); });
            inPieces (readPosition, numSamples,
                      [&] (int at, int done, int n) { std::copy (line + at, line + at + n, out[c] + done); });
        }
        writePosition = (writePosition + numSamples) & mask;
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        float fade = 1.0f;
        // Starts at 0, where only the old delay is heard, and passes 0.5 when half of
        // runningFadeLength is left.
        if (fadeCountdown > 0)
            fade = 0.5f
                   - 0.5f
                         * std::cos (juce::MathConstants<float>::pi
                                     * (1.0f - (float) fadeCountdown / (float) runningFadeLength));

        for (int c = 0; c < channels; ++c)
        {
            // Stored before the read, so a delay of 0 gives back the current input sample.
            ringData[c][writePosition] = in[c][i];
            const auto now = ringData[c][(writePosition - delay) & mask];
            if (fadeCountdown > 0)
            {
                const auto old = ringData[c][(writePosition - previousDelay) & mask];
                out[c][i] = old + (now - old) * fade;
            }
            else
            {
                out[c][i] = now;
            }
        }

        writePosition = (writePosition + 1) & mask;
        if (fadeCountdown > 0 && --fadeCountdown == 0 && pending >= 0)
        {
            // The queued fade starts from the delay the last one ended on, so the output does not
            // jump between them.
            previousDelay = delay;
            delay = pending;
            pending = -1;
            fadeCountdown = runningFadeLength;
        }
    }
}
} // namespace atlas
