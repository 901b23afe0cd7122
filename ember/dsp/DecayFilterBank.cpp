#include "DecayFilterBank.h"

#include <algorithm>
#include <cmath>

namespace ember
{
using simd::Float4;

float DecayFilterBank::onePoleCoefficient (double sampleRate, double hz)
{
    const auto g = std::tan (3.14159265358979323846 * std::min (hz, 0.49 * sampleRate) / sampleRate);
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

bool DecayFilterBank::isSettled() const noexcept
{
    return lowGain.isSettled() && midGain.isSettled() && highGain.isSettled() && lowShelf.isSettled() && highShelf.isSettled();
}

bool DecayFilterBank::glide (float coefficient) noexcept
{
    bool moving = false;
    for (auto* g : { &lowGain, &midGain, &highGain, &lowShelf, &highShelf })
        moving |= g->step (coefficient);
    return moving;
}

namespace
{
    /** One topology-preserving one-pole low-pass step. */
    inline Float4 lowPass (Float4 x, Float4 g, float* statePtr) noexcept
    {
        const auto s = Float4::load (statePtr);
        const auto v = (x - s) * g;
        const auto lp = v + s;
        (lp + v).store (statePtr);
        return lp;
    }
} // namespace

void DecayFilterBank::process (float* lines) noexcept
{
    // Stage by stage over all four groups: four independent dependency chains at a time
    // instead of one long chain per group.
    constexpr int groups = numLines / 4;
    const auto g3500x4 = Float4::broadcast (g3500);
    const auto g160x4 = Float4::broadcast (g160);
    const auto one = Float4::broadcast (1.0f);

    Float4 y[groups];
    for (int g = 0; g < groups; ++g)
    {
        const auto i = 4 * g;
        const auto x = Float4::load (lines + i);
        const auto low = lowPass (x, Float4::load (lowCrossover + i), crossState1 + i);
        const auto rest = x - low;
        const auto mid = lowPass (rest, Float4::load (highCrossover + i), crossState2 + i);
        const auto high = rest - mid;
        y[g] = Float4::load (lowGain.current.data() + i) * low + Float4::load (midGain.current.data() + i) * mid
               + Float4::load (highGain.current.data() + i) * high;
    }

    // A factor of 1 leaves the signal as it is while the shelf states keep running.
    for (auto* state : { highShelfState1, highShelfState2 })
        for (int g = 0; g < groups; ++g)
        {
            const auto lp = lowPass (y[g], g3500x4, state + 4 * g);
            y[g] = lp + Float4::load (highShelf.current.data() + 4 * g) * (y[g] - lp);
        }
    for (auto* state : { lowShelfState1, lowShelfState2 })
        for (int g = 0; g < groups; ++g)
            y[g] = y[g] - lowPass (y[g], g160x4, state + 4 * g) * (one - Float4::load (lowShelf.current.data() + 4 * g));

    for (int g = 0; g < groups; ++g)
        y[g].store (lines + 4 * g);
}
} // namespace ember
