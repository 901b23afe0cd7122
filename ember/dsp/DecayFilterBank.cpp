/*
 * Sets up the decay filters' coefficients and moves their gains, either at once or gliding.
 * Preparing sets the fixed shelf coefficients and clears the filter states, but leaves the
 * crossovers to their own call. Clearing the states leaves the gains alone.
 */
#include "DecayFilterBank.h"

#include "DspMath.h"

#include <algorithm>
#include <cmath>

namespace ember
{
float DecayFilterBank::onePoleCoefficient (double sampleRate, double hz)
{
    const auto g = prewarp (hz, sampleRate);
    // Stays below 1 for any positive g: a cutoff at a quarter of the sample rate has g = 1 and
    // gives 0.5.
    return (float) (g / (1.0 + g));
}

void DecayFilterBank::prepare (double sampleRate)
{
    g3500 = onePoleCoefficient (sampleRate, 3500.0);
    g160 = onePoleCoefficient (sampleRate, 160.0);
    reset();
}

void DecayFilterBank::setCrossovers (double sampleRate, float lowHz, float highHz)
{
    std::fill (std::begin (lowCrossover), std::end (lowCrossover), onePoleCoefficient (sampleRate, lowHz));
    std::fill (std::begin (highCrossover), std::end (highCrossover), onePoleCoefficient (sampleRate, highHz));
}

void DecayFilterBank::reset() noexcept
{
    for (auto* state : { crossState1, crossState2, highShelfState1, highShelfState2, lowShelfState1, lowShelfState2 })
        std::fill (state, state + numLines, 0.0f);
}

void DecayFilterBank::jumpToTargets() noexcept
{
    for (auto* g : { &lowGain, &midGain, &highGain, &lowShelf, &highShelf })
        g->jumpToTarget();
}

void DecayFilterBank::jumpToTarget (int line) noexcept
{
    const auto i = (size_t) line;
    // Moves both values of this line only, so the other lines keep gliding.
    for (auto* g : { &lowGain, &midGain, &highGain, &lowShelf, &highShelf })
        g->stage1[i] = g->current[i] = g->target[i];
}

bool DecayFilterBank::isSettled() const noexcept
{
    return lowGain.isSettled() && midGain.isSettled() && highGain.isSettled() && lowShelf.isSettled()
           && highShelf.isSettled();
}

bool DecayFilterBank::glide (float coefficient) noexcept
{
    bool moving = false;
    // The |= steps all five glides; a short-circuiting || would hold the later ones still while an
    // earlier one moves.
    for (auto* g : { &lowGain, &midGain, &highGain, &lowShelf, &highShelf })
        moving |= g->step (coefficient);
    return moving;
}

} // namespace ember
