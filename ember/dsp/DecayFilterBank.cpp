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
    const auto g3500x4 = Float4::broadcast (g3500);
    const auto g160x4 = Float4::broadcast (g160);
    const auto one = Float4::broadcast (1.0f);

    for (int i = 0; i < numLines; i += 4)
    {
        const auto x = Float4::load (lines + i);
        const auto low = lowPass (x, Float4::load (lowCrossover + i), crossState1 + i);
        const auto rest = x - low;
        const auto mid = lowPass (rest, Float4::load (highCrossover + i), crossState2 + i);
        const auto high = rest - mid;
        auto y = Float4::load (lowGain.current.data() + i) * low + Float4::load (midGain.current.data() + i) * mid
                 + Float4::load (highGain.current.data() + i) * high;

        // A factor of 1 leaves the signal as it is while the shelf states keep running.
        const auto k1 = Float4::load (highShelf.current.data() + i);
        auto lp = lowPass (y, g3500x4, highShelfState1 + i);
        y = lp + k1 * (y - lp);
        lp = lowPass (y, g3500x4, highShelfState2 + i);
        y = lp + k1 * (y - lp);

        const auto cut = one - Float4::load (lowShelf.current.data() + i);
        y = y - lowPass (y, g160x4, lowShelfState1 + i) * cut;
        y = y - lowPass (y, g160x4, lowShelfState2 + i) * cut;

        y.store (lines + i);
    }
}
} // namespace ember
