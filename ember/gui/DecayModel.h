#pragma once

#include "ember/dsp/DecaySolver.h"

#include <array>

namespace ember
{
class EmberProcessor;

/** What the decay display is drawn from: the parameters' raw values (style as the raw float),
    the processor's sample rate (0 before it has one) and freeze. */
struct DecaySnapshot
{
    float decay = 2.2f, lowDecay = 1.2f, highDecay = 0.5f, lowCut = 120.0f, highCut = 12000.0f;
    float style = 1.0f, size = 50.0f, modulation = 30.0f, sampleRate = 0.0f;
    bool freeze = false;

    bool operator== (const DecaySnapshot& o) const noexcept
    {
        return decay == o.decay && lowDecay == o.lowDecay && highDecay == o.highDecay && lowCut == o.lowCut
               && highCut == o.highCut && style == o.style && size == o.size && modulation == o.modulation
               && sampleRate == o.sampleRate && freeze == o.freeze;
    }
    bool operator!= (const DecaySnapshot& o) const noexcept { return ! (*this == o); }

    /** Whether the reverberation times are the same: the cuts and freeze leave them as they are. */
    bool hasTheSameCurveAs (const DecaySnapshot& o) const noexcept
    {
        return decay == o.decay && lowDecay == o.lowDecay && highDecay == o.highDecay && style == o.style
               && size == o.size && modulation == o.modulation && sampleRate == o.sampleRate;
    }
};

/** Reads the snapshot from the processor; message thread. */
DecaySnapshot takeDecaySnapshot (EmberProcessor& processor);

/** The reverberation time across the spectrum as the engine realises it: the core's own decay
    filter, solved for its shortest and its longest line. */
struct DecayModel
{
    struct Line
    {
        double loopSeconds = 0;
        DecayFilterSetting filter;
    };

    double sampleRate = 48000.0;
    double lowCrossover = 250.0, highCrossover = 4000.0;
    std::array<Line, 2> lines {};
    /** A loop cannot ring out faster than it goes round: no band is drawn shorter than this. */
    double floor = 0.0;

    /** Seconds to fall by 60 dB at a frequency: the slower of the two lines, at least the floor. */
    double reverbTimeAt (double frequency) const noexcept;
};

/** The model of the settings the processor maps a snapshot to (the size as if not frozen). */
DecayModel buildDecayModel (const DecaySnapshot& snapshot) noexcept;

/** The top of the time axis that holds a time within 80 % of it: the first of 0.4, 0.8, 2, 4, 8,
    20, 40, 80 and 120 s that does, else as far beyond as the time needs. */
float timeAxisTopFor (double seconds) noexcept;

/** The longest time the curve shows, from 20 Hz to 20 kHz. */
double peakReverbTime (const DecayModel& model) noexcept;

/** The top of the time axis in seconds for a curve: timeAxisTopFor its peak, at most 120 s. */
float chooseTimeAxisTop (const DecayModel& model) noexcept;

/** The top of the time axis while a handle is dragged, from the top it has and the curve's peak:
    it holds until the peak passes 90 % of it or falls below 20 %, and then fits the whole curve
    as chooseTimeAxisTop does. */
float timeAxisTopWhileDragging (float currentTop, double peakSeconds) noexcept;
} // namespace ember
